#include "link/Connection.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <utility>

#include "core/AppSettings.h"
#include "core/Dialogs.h"
#include "core/LogFile.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/ComPort.h"
#include "link/DebugFeed.h"
#include "link/Dispatcher.h"
#include "link/FrameCutter.h"
#include "link/LinkControls.h"

namespace {
bool Receiving = false;     // inside the receive notification
int DialogsOutside = 0;     // dialogs open when it began
QString LineLostMessage;    // the line went away; reported once everything it brought is done
int LinesLost = 0;          // lines lost while waiting for input, since start
int LossesReported = 0;     // the value of LinesLost when the last loss was reported
int PacedSendsRunning = 0;  // a paced send reports a loss on its way itself
void (*DisconnectHook)() = nullptr;
constexpr int WriteWaitLimitMs = 1000;  // the longest a paced send waits for a frame to leave

// Bad frames from the stand on this connection.
QString FailedFrame;        // the frame whose conversion failed last
QSet<QString> FailureKinds; // kinds shown in a dialog already
int BadFrames = 0;

// What makes two failures "the same": the frame's name and the failure's text without the
// value it quotes ("'x' is not a valid integer value" and "'' is not ..." are one kind).
QString FailureKind(const QString& frame, const QString& message)
{
    const qsizetype start = frame.indexOf(u'!');
    const qsizetype end = frame.indexOf(u';', start + 1);
    const QString name = start < 0 ? QString() : frame.mid(start + 1, end < 0 ? -1 : end - start - 1);
    static const QRegularExpression quoted(QStringLiteral("^'.*' "), QRegularExpression::DotMatchesEverythingOption);
    return name + u'\n' + QString(message).remove(quoted);
}

void ReportBadFrame(const QString& frame, const QString& message)
{
    ++BadFrames;
    const QString kind = FailureKind(frame, message);
    if (!Connected || !FailureKinds.contains(kind)) {
        if (Connected)
            FailureKinds.insert(kind);
        ShowErrorDialog(message);
        return;
    }
    // A repeat: counted and written down, no dialog. The rest of its chunk is dropped as
    // with the first.
    const QString line = QStringLiteral("Bad frame: ") + frame + QStringLiteral(" (") + message + u')';
    WriteLogLine(line);
    AppendDebugLine(line);
    FlushDebugLines();
    ShowLinkText(TLinkText::Status,
                 QStringLiteral("Bad frames from the stand: %1, last: %2").arg(BadFrames).arg(message));
}

// The stand's text, with its failures handled as above. Any other failure is shown.
void ProcessStandText(const QString& chunk)
{
    try {
        FailedFrame.clear();
        ProcessReceivedText(chunk);
    } catch (const EConvertError& e) {
        ReportBadFrame(FailedFrame, e.Message);
    } catch (...) {
        ShowFailure(std::current_exception());
    }
}

// Reports a lost line once, unless it has been reported already.
void ReportLoss(const QString& message)
{
    if (LossesReported == LinesLost)
        return;
    LossesReported = LinesLost;
    ShowErrorDialog(message);
}
} // namespace

TComPort& LinkPort()
{
    if (!LinkControls.Port)
        throw Exception(QStringLiteral("No port is given to the link"));
    return *LinkControls.Port;
}

void SetDisconnectHook(void (*hook)()) { DisconnectHook = hook; }

void Connect() { ConnectTo(QStringLiteral("\\\\.\\COM") + QString::number(AppSettings.COMSettings.Port)); }

void ConnectTo(const QString& deviceName)
{
    LineLostMessage.clear();  // a line lost before belongs to the old connection
    // Nothing of the old connection carries over: a frame cut by a hang-up would be glued to
    // the stand's answer to the greeting.
    ReceiveBuffer.clear();
    FailureKinds.clear();
    BadFrames = 0;
    TComPort& port = LinkPort();
    port.SetDeviceName(deviceName);
    port.SetBaudRate(AppSettings.COMSettings.Speed);
    port.Open();
    Connected = true;
    SendCommand(GreetingFrame());
}

void Disconnect()
{
    if (LinkControls.Port)
        LinkControls.Port->Close();
    StandIdentified = false;
    if (LinkControls.ShowDisconnected)
        LinkControls.ShowDisconnected();
    Connected = false;
    LineLostMessage.clear();
    if (DisconnectHook)
        DisconnectHook();
}

void SendCommand(const QString& frame) { LinkPort().WriteText(frame); }

void ProcessReceivedText(const QString& chunk)
{
    // The chunk's lines reach the memo when it is done, also when a frame of it fails.
    struct TFlushAtEnd {
        ~TFlushAtEnd() { FlushDebugLines(); }
    } flushAtEnd;
    const QString received = QStringLiteral("Received: ") + chunk;
    WriteLogLine(received);
    AppendDebugLine(received);

    // Nothing waits while the frames are dispatched: a frame that fails drops the rest of
    // its chunk, the tail included.
    const TCutFrames cut = CutFrames(std::exchange(ReceiveBuffer, QString()), chunk);
    for (const QString& frame : cut.Frames) {
        try {
            DispatchFrame(frame);
        } catch (const EConvertError&) {
            FailedFrame = frame;
            throw;
        }
    }
    // Set only when there is a tail: a chunk that ends with a whole frame leaves alone what
    // a chunk handled inside its dispatch (the event loop runs there) left waiting.
    if (!cut.Tail.isEmpty())
        ReceiveBuffer = cut.Tail;
}

bool ReceivePathStalled()
{
    return (Receiving && OpenDialogCount() > DialogsOutside) || !LineLostMessage.isEmpty();
}

void COMRxChar()
{
    if (Receiving)
        return;  // the outer notification reads this text when the dispatch returns
    Receiving = true;
    DialogsOutside = OpenDialogCount();
    // A failing frame drops the rest of its own chunk only; text that arrived meanwhile is
    // read and processed by the next round. After a hang-up the port still hands out what
    // arrived before it, so every frame the stand sent is dispatched.
    while (LinkControls.Port) {
        const QString chunk = LinkControls.Port->ReadAll();
        if (chunk.isEmpty())
            break;
        ProcessStandText(chunk);
    }
    Receiving = false;
    if (!LineLostMessage.isEmpty() && LinkControls.Port) {
        const QString message = LineLostMessage;
        GuardEvent(Disconnect);
        // A paced send on its way says what it was doing when the line went.
        if (PacedSendsRunning == 0)
            ReportLoss(message);
    }
}

void COMError(const QString& message, bool raised)
{
    if (raised) {
        GuardEvent(Disconnect);  // the failing call reports it
        return;
    }
    // The line went away while we waited for input. Disconnect only once what it delivered
    // before has been dispatched: at the end of the receive notification now running (also
    // one held by a dialog), or in a notification of its own.
    if (!LineLostMessage.isEmpty())
        return;
    ++LinesLost;
    LineLostMessage = message;
    if (!Receiving && LinkControls.Port)
        QTimer::singleShot(0, LinkControls.Port, COMRxChar);
}

void SendPaced(int count, const std::function<QString(int)>& frame, const QString& activity,
               const std::function<QString(int)>& sent)
{
    ++PacedSendsRunning;
    struct TRunning {
        ~TRunning() { --PacedSendsRunning; }
    } running;
    TComPort& port = LinkPort();
    const int losses = LinesLost;
    const auto lost = [losses] { return LinesLost != losses; };
    int written = 0;
    try {
        for (int i = 0; i < count && !lost(); ++i) {
            if (i > 0 && !Connected)
                return;  // the operator disconnected
            SendCommand(frame(i));
            // The pause counts from the moment the frame has left for the device: a busy event
            // loop may hold a queued frame back for a while. A device that takes nothing for
            // WriteWaitLimitMs (its flow control holding the line) does not hold the sequence.
            const qint64 end = port.BytesQueued();
            QElapsedTimer clock;
            clock.start();
            while (port.IsOpen() && port.BytesWritten() < end && !lost() && clock.elapsed() < WriteWaitLimitMs)
                WaitProcessingEvents(1);
            if (port.BytesWritten() >= end)
                ++written;
            WaitProcessingEvents(PacedFrameGapMs);
        }
    } catch (const EComPortError&) {
        if (!lost())
            throw;
    }
    if (!lost())
        return;
    // What the line brought before it went is dispatched first, and the link goes down.
    if (!LineLostMessage.isEmpty() && !Receiving)
        COMRxChar();
    ReportLoss(QStringLiteral("The connection to %1 was lost during %2: %3.")
                   .arg(port.PortName(), activity, sent(written)));
}

void ResetLinkState()
{
    LineLostMessage.clear();
    LossesReported = LinesLost;
    PacedSendsRunning = 0;
    DisconnectHook = nullptr;
    FailedFrame.clear();
    FailureKinds.clear();
    BadFrames = 0;
}
