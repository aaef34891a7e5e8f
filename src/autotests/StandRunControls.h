#pragma once
// What the four stand runs show in the window: each run's Start/Stop buttons, the status
// bar's progress line, and the state of the result file's open and save dialogs. The window
// fills the record while it builds itself and empties it when it goes; without a window the
// runs keep their state alone and show nothing.

#include <QString>
#include <functional>

#include "core/Dialogs.h"

enum class TStandRun { CrossLoad, Noise, Efficiency, Standby };

struct TStandRunControls {
    // Shows `run` idle (Start enabled, Stop disabled) or under way (the other way round).
    std::function<void(TStandRun run, bool running)> ShowRunState;
    // Writes the status bar's text.
    std::function<void(const QString&)> ShowStatus;
    // The window's dialogs for result files (not owned); none: the runs' own, below.
    TFileDialog* SaveDialog = nullptr;
    TFileDialog* OpenDialog = nullptr;
};

inline TStandRunControls StandRunControls;
