/*
 * Turns SIGINT and SIGTERM into an event-loop event: the handler writes the signal's number into a
 * non-blocking pipe, and a notifier on the read end calls Read, which drains the pipe and passes
 * only the first signal to the stop callback, once.
 */
#include "StopSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by every instance; created by the first constructor only.
int Pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    // The write may change errno; restoring it keeps the interrupted code's value intact.
    const int saved = errno;
    const char number = char(signal);
    // Nothing but a write is safe here; a full pipe already holds a signal, which is enough.
    [[maybe_unused]] const ssize_t n = ::write(Pipe[1], &number, 1);
    errno = saved;
}

} // namespace

TStopSignals::TStopSignals(std::function<void(int)> stop, QObject* parent) : QObject(parent), Stop(std::move(stop))
{
    // Without a pipe no handler is installed and both signals keep their default action.
    if (Pipe[0] < 0 && ::pipe2(Pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

TStopSignals::~TStopSignals()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

void TStopSignals::Read()
{
    char numbers[16];
    ssize_t n = 0;
    int first = 0;
    // The pipe is drained fully so the notifier does not fire again for old bytes.
    while ((n = ::read(Pipe[0], numbers, sizeof numbers)) > 0)
        if (first == 0)
            first = numbers[0];
    if (first == 0 || Caught != 0)
        return;
    Caught = first;
    if (Stop)
        Stop(first);
}
