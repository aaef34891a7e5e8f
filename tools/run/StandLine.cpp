#include "StandLine.h"

#include <QElapsedTimer>

#include "core/Errors.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"

namespace {

// The frames complete in `text` (from "!" to "#"), taken out of it; what follows the last one
// stays for the next read.
QStringList TakeFrames(QString& text)
{
    QStringList frames;
    for (;;) {
        const qsizetype start = text.indexOf(u'!');
        const qsizetype end = start < 0 ? -1 : text.indexOf(u'#', start + 1);
        if (end < 0) {
            if (start > 0)
                text.remove(0, start);
            return frames;
        }
        frames << text.mid(start, end - start + 1);
        text.remove(0, end + 1);
    }
}

} // namespace

TStandLine::TStandLine(const QString& deviceName, int baudRate)
{
    Port.SetDeviceName(deviceName);
    Port.SetBaudRate(baudRate);
}

bool TStandLine::Open(QString* why)
{
    try {
        Port.Open();
        return true;
    } catch (const Exception& e) {
        *why = e.Message;
        return false;
    }
}

TIdentify TStandLine::Identify(int ms, const std::function<bool()>& stopped, QString* report)
{
    bool lost = false;
    const auto onError = QObject::connect(&Port, &TComPort::ErrorOccurred, [&lost] { lost = true; });
    struct TDisconnect {
        QMetaObject::Connection C;
        ~TDisconnect() { QObject::disconnect(C); }
    } disconnect{onError};
    try {
        Port.WriteText(GreetingFrame());
    } catch (const Exception&) {
        return TIdentify::Lost;
    }
    QElapsedTimer clock;
    clock.start();
    QString received;
    for (;;) {
        received += Port.ReadAll();
        for (const QString& frame : TakeFrames(received)) {
            TParsedCommand parsed;
            ParseFrame(frame, parsed);
            if (parsed.Command == QLatin1String("REP")) {
                *report = frame;
                return TIdentify::Identified;
            }
        }
        // A stand sending garbage must not fill the memory while we wait.
        if (received.size() > 65536)
            received = received.right(4096);
        if (stopped && stopped())
            return TIdentify::Stopped;
        if (lost)
            return TIdentify::Lost;
        if (clock.elapsed() >= ms)
            return TIdentify::Silent;
        WaitProcessingEvents(20);
    }
}

bool TStandLine::SwitchOff()
{
    if (!Port.IsOpen())
        return false;
    try {
        Port.WriteText(PowerOffFrame());
    } catch (const Exception&) {
        return false;
    }
    const qint64 end = Port.BytesQueued();
    QElapsedTimer clock;
    clock.start();
    while (Port.IsOpen() && Port.BytesWritten() < end && clock.elapsed() < 1000)
        WaitProcessingEvents(5);
    return Port.BytesWritten() >= end;
}
