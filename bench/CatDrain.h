#pragma once
// The floor of every stream benchmark: `cat` draining the simulated stand's answer to a
// request from its pseudo-terminal, as fast as the line gives it.

#include <QString>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchSupport.h"

extern char** environ;

// Reads from `fd` until `frames` more "#" have come or `ms` pass; false on time-out.
inline bool ReadFrames(int fd, int frames, int ms, qint64& bytes)
{
    char buffer[65536];
    const int64_t deadline = MonotonicNs() + int64_t(ms) * 1'000'000;
    int seen = 0;
    while (seen < frames) {
        pollfd p{fd, POLLIN, 0};
        const int64_t left = (deadline - MonotonicNs()) / 1'000'000;
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        bytes += n;
        for (ssize_t i = 0; i < n; ++i)
            seen += buffer[i] == '#';
    }
    return true;
}

// `cat` reading the simulator's pseudo-terminal (started unpaced) into a pipe we drain, after
// the greeting and `request`, until `frames` frames have come. Milliseconds from the request to its last frame, or negative on failure.
inline double DrainThroughCat(const QString& request, int frames, qint64& bytes)
{
    TSimulatorProcess simulator;
    const QByteArray device = simulator.Start({QStringLiteral("--unpaced")}).toLocal8Bit();
    if (device.isEmpty())
        return -1;
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, device.constData(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char cat[] = "cat";
    char* argv[] = {cat, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    double ms = -1;
    const int line = ::open(device.constData(), O_WRONLY | O_NOCTTY);
    qint64 greeting = 0;
    if (spawned == 0 && line >= 0 && ::write(line, "!!!;#", 5) == 5 && ReadFrames(out[0], 1, 5000, greeting)) {
        const QByteArray text = request.toLatin1();
        bytes = 0;
        const int64_t start = MonotonicNs();
        if (::write(line, text.constData(), size_t(text.size())) == text.size() &&
            ReadFrames(out[0], frames, 60000, bytes))
            ms = (MonotonicNs() - start) / 1e6;
    }
    if (line >= 0)
        ::close(line);
    ::close(out[0]);
    if (spawned == 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    return ms;
}

