#pragma once
// Listens to the far end of a pseudo-terminal on a thread of its own and notes when each frame
// the program sends arrives there: the spacing of frames on the wire, seen while the program's
// thread is busy sending them (a "SET ALL", a calibration upload).
//
//   TWireListener wire(*Stand);
//   form.bSetAll1->click();
//   const QList<TWireFrame> frames = wire.WaitForFrames(11, 5000);

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

#include "PtyPeer.h"

struct TWireFrame {
    qint64 Ms = 0;     // arrival, in milliseconds since the listener started
    QByteArray Text;   // from "!" to "#"
};

class TWireListener {
public:
    explicit TWireListener(TPtyPeer& peer);
    ~TWireListener();
    TWireListener(const TWireListener&) = delete;
    TWireListener& operator=(const TWireListener&) = delete;

    // The frames heard so far, in order of arrival.
    QList<TWireFrame> Frames() const;
    // Runs the event loop until `count` frames have been heard or `ms` have passed.
    QList<TWireFrame> WaitForFrames(int count, int ms) const;

private:
    void Listen();

    TPtyPeer& Peer;
    QElapsedTimer Clock;
    std::atomic<bool> Stopping{false};
    mutable std::mutex Lock;
    QList<TWireFrame> Heard;
    QByteArray Pending;
    std::thread Thread;
};
