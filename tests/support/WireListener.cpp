/*
 * A thread started in the constructor reads the peer in 20 ms slices, stamps each batch with the
 * elapsed time and splits it into frames at '#' while holding Lock. Frames returns a copy taken
 * under the same lock. The destructor sets Stopping and joins the thread, which can take up to one
 * read slice.
 */
#include "WireListener.h"

#include <QTest>

TWireListener::TWireListener(TPtyPeer& peer) : Peer(peer)
{
    Clock.start();
    Thread = std::thread([this] { Listen(); });
}

TWireListener::~TWireListener()
{
    Stopping = true;
    Thread.join();
}

void TWireListener::Listen()
{
    while (!Stopping) {
        const QByteArray bytes = Peer.ReadBlocking(20);
        if (bytes.isEmpty())
            continue;
        // Every frame completed by one read gets the same time stamp.
        const qint64 now = Clock.elapsed();
        const std::lock_guard<std::mutex> guard(Lock);
        Pending += bytes;
        qsizetype end = 0;
        // An unfinished tail stays in Pending until a later read ends it. Bytes before '!' are
        // left out of the frame's text.
        while ((end = Pending.indexOf('#')) >= 0) {
            const QByteArray frame = Pending.left(end + 1);
            Pending.remove(0, end + 1);
            const qsizetype start = frame.indexOf('!');
            Heard << TWireFrame{now, start < 0 ? frame : frame.mid(start)};
        }
    }
}

QList<TWireFrame> TWireListener::Frames() const
{
    const std::lock_guard<std::mutex> guard(Lock);
    return Heard;
}

QList<TWireFrame> TWireListener::WaitForFrames(int count, int ms) const
{
    QTest::qWaitFor([&] { return Frames().size() >= count; }, ms);
    return Frames();
}
