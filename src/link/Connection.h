#pragma once
// The link to the stand: connecting and disconnecting, sending frames, and cutting the received
// text into frames for the dispatcher.

#include <QString>
#include <functional>

#include "link/FrameCutter.h"

class TComPort;

// The port the window handed to the link (LinkControls.Port); fails when there is none.
TComPort& LinkPort();

// Opens the port named by the configuration at its speed, 8-N-1, and greets the stand. The
// stand's hardware report then marks it identified and starts the polling. Every connection
// starts afresh: nothing left of a frame cut by an earlier hang-up, no bad frames counted.
void Connect();
// The same on another device: "\\.\COM<n>" as the configuration names a port, or a device path
// (a command-line tool's --stand).
void ConnectTo(const QString& deviceName);

// Closes the port and returns the link display to "Disconnected". Nothing is sent. Ends with
// the disconnect hook, whatever caused it (the button, a port failure, a hang-up).
void Disconnect();

// Runs `hook` (nullptr: nothing) at the end of every Disconnect: the window ends the stand run
// that was under way, which no end frame will close now.
void SetDisconnectHook(void (*hook)());

// Writes one frame to the port unchanged. Fails (after disconnecting) when the port is closed.
void SendCommand(const QString& frame);

// Logs a received chunk, joins it to what waits in ReceiveBuffer and dispatches every complete
// frame from "!" to "#" in order. A frame whose fields do not convert stops the chunk there:
// the failure travels to the caller and the rest of the chunk is dropped.
void ProcessReceivedText(const QString& chunk);

// ReceiveBufferLimit, the longest tail kept, is in link/FrameCutter.h.

// The port's receive notification: reads everything available and processes it. A notification
// that arrives while a chunk is being dispatched (the dispatcher runs the event loop) is not
// handled inside it; the outer handler reads again until nothing is left.
//
// A frame from the stand that does not convert is shown in the error dialog the first time
// its kind (frame name and failure) comes up on a connection. A repeat of the same kind
// opens no dialog: it is counted in the status bar ("Bad frames from the stand: 37, last:
// ...") and written to the log and the debug console, so a stand that sends a bad frame on
// every poll cannot keep the operator away from Disconnect. The next Connect starts afresh.
void COMRxChar();

// The port's error notification: disconnects. A failure nobody called for (the line hung up)
// disconnects only after every frame received before it has been dispatched, and is shown
// then, once.
void COMError(const QString& message, bool raised);

// True while what the stand sends cannot be processed: a dialog raised on the receive path
// waits for the operator, or the line has gone and its last frames are being dispatched. Polls
// wait meanwhile, so unanswerable answers do not pile up.
bool ReceivePathStalled();

// The pause between the frames of a paced send, counted from the moment a frame has been
// written to the port (not from when it was queued): the stand takes a setpoint or a
// calibration register only that often.
constexpr int PacedFrameGapMs = 50;

// Sends `count` frames, frame(i) for i = 0, 1, ..., each once the one before has been written
// to the port and PacedFrameGapMs have passed; the event loop runs meanwhile, so frames from
// the stand are dispatched and the window stays live. frame(i) is asked for just before it
// goes. A port failure at the first frame travels to the caller as any other. When the line is
// lost on the way, the sequence stops there and one message says what was lost and how far it
// got: "The connection to COM1 was lost during " + activity + ": " + sent(n) + ".", n being
// the frames written before the loss. A Disconnect by the operator on the way ends it quietly.
void SendPaced(int count, const std::function<QString(int)>& frame, const QString& activity,
               const std::function<QString(int)>& sent);

// Back to the start: no hook, nothing counted, no loss pending.
void ResetLinkState();
