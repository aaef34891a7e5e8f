#pragma once
// What the link shows and the port it talks through. The window hands the link its port and
// fills the hooks while it builds itself; without a window (the command-line tools, tests that
// build none) the hooks are empty and the link does its work on the program state alone.

#include <QPointer>
#include <QString>
#include <functional>

#include "link/ComPort.h"

// The texts the link writes into the window: the status bar, the fan and AC-meter labels of
// the front panel and the four temperature labels.
enum class TLinkText {
    Status,
    Fan1,
    Fan2,
    AcVoltage,
    AcCurrent,
    AcFrequency,
    AcPower,
    Temperature1,
    Temperature2,
    Temperature3,
    Temperature4,
};

struct TLinkControls {
    // The stand's port (not owned; null when the window that owns it is gone or there is none).
    QPointer<TComPort> Port;
    // Writes one of the texts above ("" empties it).
    std::function<void(TLinkText, const QString&)> ShowText;
    // The link went down: "Connect" enabled, "Disconnect" not, polling stopped, the link
    // display "Disconnected" in the neutral colour and the status bar empty.
    std::function<void()> ShowDisconnected;
    // One batch of debug lines for the memo, joined by '\n' (link/DebugFeed.h), and emptying it.
    std::function<void(const QString&)> AppendToMemo;
    std::function<void()> ClearMemo;
    // The event-loop pass after each dispatched frame; empty: a plain pass of the event loop.
    std::function<void()> EventPass;
};

inline TLinkControls LinkControls;

// Writes `text` through LinkControls.ShowText when the hook is set.
void ShowLinkText(TLinkText which, const QString& text);
