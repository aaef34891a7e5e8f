#include "StandLine.h"

#include <QElapsedTimer>

#include "core/Errors.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/FrameCutter.h"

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
    QString waiting;
    for (;;) {
        TCutFrames cut = CutFrames(waiting, Port.ReadAll());
        waiting = cut.Tail;
        for (const QString& frame : cut.Frames) {
            TParsedCommand parsed;
            ParseFrame(frame, parsed);
            if (parsed.Command == QLatin1String("REP")) {
                *report = frame.mid(frame.indexOf(u'!'));
                return TIdentify::Identified;
            }
        }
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
