#pragma once
// The table of what each frame from the stand does. The link fills in the frames it handles
// itself (the fans, the temperatures, the AC meter, the readings); the monitor and the
// stand-run tests register theirs (monitor/MonitorFrames.h, autotests/RunFrames.h) when the
// program that uses them starts. A frame whose name has no handler is an unknown command.

#include <QString>
#include <functional>

struct TParsedCommand;

using TFrameHandler = std::function<void(const TParsedCommand&)>;

// Sets what the frame named `name` does, replacing what it did; an empty handler removes it.
void SetFrameHandler(const QString& name, TFrameHandler handler);

// Runs the handler of p.Command; false when the name has none.
bool RunFrameHandler(const TParsedCommand& p);

// Runs after the values of a reading frame ("VC") are stored: shows reading r (1..13, or 0 for
// a reading number the stand does not have). Empty: nothing is shown.
void SetReadingShownHook(std::function<void(int)> hook);
