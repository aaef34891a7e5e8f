/*
 * Hands a port owned by this object to the shared link, routes its received bytes and errors to
 * the link's handlers, installs the disconnect hook and the monitor and run frame handlers, and
 * drives polling from a timer; the destructor undoes this. Open connects, Identify then spins the
 * event loop until the stand's report arrives, and SwitchOff sends the power-off frame and waits
 * for it to drain through Flush.
 */
#include "StandLine.h"

#include <QElapsedTimer>

#include "autotests/RunFrames.h"
#include "autotests/RunProgress.h"
#include "core/AppSettings.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/ProgramState.h"
#include "link/Connection.h"
#include "link/LinkControls.h"
#include "monitor/MonitorFrames.h"
#include "monitor/PowerControl.h"

namespace {

// A lost line ends the run under way: no end frame will come for it now. Its points stay.
void EndRunOnDisconnect() { InterruptRun(); }

// The window's default when settings.ini gives none.
constexpr int DefaultPollMs = 100;

} // namespace

TStandLine::TStandLine()
{
    LinkControls.Port = &Port;
    // With the port as context object, these connections end when the port is destroyed.
    QObject::connect(&Port, &TComPort::DataReceived, &Port, COMRxChar);
    QObject::connect(&Port, &TComPort::ErrorOccurred, &Port, COMError);
    SetDisconnectHook(EndRunOnDisconnect);
    RegisterMonitorFrameHandlers();
    RegisterRunFrameHandlers();
    QObject::connect(&PollTimer, &QTimer::timeout, &Port, [] { GuardEvent(PollTick); });
}

TStandLine::~TStandLine()
{
    // The timer stops first so no poll tick fires on a line being torn down.
    PollTimer.stop();
    if (Connected)
        GuardEvent(Disconnect);
    // The hook is cleared only after the disconnect above, so a run under way is still interrupted
    // by it.
    SetDisconnectHook(nullptr);
    LinkControls.Port = nullptr;
}

bool TStandLine::Open(const QString& deviceName, QString* why)
{
    try {
        ConnectTo(deviceName);
        return true;
    } catch (const Exception& e) {
        *why = e.Message;
        return false;
    }
}

TIdentify TStandLine::Identify(int ms, const std::function<bool()>& stopped)
{
    QElapsedTimer clock;
    clock.start();
    // Identified is checked before stopped, so a report arriving with a stop still counts; each
    // round waits 20 ms, about 250 rounds for 5000 ms.
    for (;;) {
        if (StandIdentified)
            return TIdentify::Identified;
        if (stopped && stopped())
            return TIdentify::Stopped;
        if (!Connected)
            return TIdentify::Lost;
        if (clock.elapsed() >= ms)
            return TIdentify::Silent;
        WaitProcessingEvents(20);
    }
}

QString TStandLine::Report() { return ChannelReadings.HardwareReport.join(QStringLiteral(", ")); }

bool TStandLine::Up() { return Connected && StandIdentified; }

void TStandLine::StartPolling()
{
    // A GVTimeout of zero or less falls back to 100 ms.
    PollTimer.start(AppSettings.GVTimeout > 0 ? AppSettings.GVTimeout : DefaultPollMs);
}

bool TStandLine::SwitchOff()
{
    PollTimer.stop();
    // Nothing is sent on a closed line.
    if (!Connected || !Port.IsOpen())
        return false;
    try {
        bPSUOFFClick();
    } catch (const Exception&) {
        return false;
    }
    Flush();
    // True only when every queued byte has left; a port stuck past Flush's second reports false.
    return Port.BytesWritten() >= Port.BytesQueued();
}

void TStandLine::Flush()
{
    // The target is taken once, so bytes queued while waiting do not extend the wait.
    const qint64 end = Port.BytesQueued();
    QElapsedTimer clock;
    clock.start();
    while (Port.IsOpen() && Port.BytesWritten() < end && clock.elapsed() < 1000)
        WaitProcessingEvents(5);
}
