/*
 * Acts as the far end of a pseudo-terminal. The constructor opens the pair, puts the program's
 * side into raw mode, makes our side non-blocking and links the program's device name. Write,
 * ReadFor and ReadUntil work through non-blocking calls and keep the Qt event loop turning.
 * WriteBlocking and ReadBlocking use poll instead, so other threads can call them. HangUp swaps
 * Master to -1, which makes every method see a closed end.
 */
#include "PtyPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TPtyPeer::TPtyPeer(const QString& dir, int port)
{
    char name[256] = {};
    int master = -1;
    if (openpty(&master, &Slave, name, nullptr, nullptr) != 0)
        qFatal("openpty failed");
    Master = master;
    termios raw{};
    tcgetattr(Slave, &raw);
    // In raw mode the terminal does not echo, buffer lines or translate bytes, so frames pass
    // through unchanged.
    cfmakeraw(&raw);
    tcsetattr(Slave, TCSANOW, &raw);
    // Non-blocking reads let ReadAvailable stop once the line is drained instead of waiting.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    QDir().mkpath(dir + QStringLiteral("dev"));
    LinkPath = dir + QStringLiteral("dev/COM") + QString::number(port);
    // Removes a stale link left from an earlier run, because QFile::link fails when the target
    // exists.
    QFile::remove(LinkPath);
    if (!QFile::link(QString::fromLocal8Bit(name), LinkPath))
        qFatal("cannot link %s", qPrintable(LinkPath));
}

TPtyPeer::~TPtyPeer()
{
    HangUp();
    if (Slave >= 0)
        close(Slave);
    QFile::remove(LinkPath);
}

void TPtyPeer::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // When the line is full, write returns no progress. Waiting 1 ms runs the event loop so the
    // program can drain the line. The loop stops early on hang-up.
    while (IsOpen() && done < bytes.size()) {
        const ssize_t n = write(Master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else
            QTest::qWait(1);
    }
}

void TPtyPeer::WriteBlocking(const QByteArray& bytes, std::atomic<qsizetype>* written)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Master is read once per pass, so the closed check and the write use the same descriptor.
        const int master = Master;
        if (master < 0)
            return;
        pollfd fd{master, POLLOUT, 0};
        // The 50 ms limit on poll means a hang-up is noticed within about that time.
        if (poll(&fd, 1, 50) <= 0 || !(fd.revents & POLLOUT))
            continue;
        const ssize_t n = write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            if (written)
                *written = done;
        }
    }
}

QByteArray TPtyPeer::ReadBlocking(int ms)
{
    const int master = Master;
    if (master < 0)
        return {};
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0 || !(fd.revents & POLLIN))
        return {};
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray();
}

termios TPtyPeer::LineSettings() const
{
    termios settings{};
    tcgetattr(Slave, &settings);
    return settings;
}

void TPtyPeer::SetLineSettings(const termios& settings) { tcsetattr(Slave, TCSANOW, &settings); }

QByteArray TPtyPeer::ReadAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    while (IsOpen()) {
        // Reading stops at the first empty or failed read, which on this non-blocking descriptor
        // means nothing more is waiting.
        const ssize_t n = read(Master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

QByteArray TPtyPeer::ReadFor(int ms)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // With a do-while, there is at least one wait and one read even when ms is 0.
    do {
        QTest::qWait(5);
        bytes += ReadAvailable();
    } while (clock.elapsed() < ms);
    return bytes;
}

QByteArray TPtyPeer::ReadUntil(const QByteArray& text, int ms)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // The whole collection is searched, so `text` is found even when it arrives split across
    // reads.
    while (!bytes.contains(text) && clock.elapsed() < ms) {
        QTest::qWait(5);
        bytes += ReadAvailable();
    }
    return bytes;
}

void TPtyPeer::HangUp()
{
    // exchange makes the descriptor close only once, even if HangUp is called again or from
    // another thread.
    const int master = Master.exchange(-1);
    if (master >= 0)
        close(master);
}
