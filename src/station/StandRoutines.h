#pragma once
// The plan executor's routines with no window: what the front panel's buttons and controls call
// (monitor, autotests, config), so a plan run from the command line sends the same frames as
// one run from the window. src/ui builds the window's routines on these and puts its buttons
// where a button must be pressed.
//
// RunProgressText is left empty: the run's progress line goes to whatever the caller set as
// StandRunControls.ShowStatus (the window's status bar, a runner's progress), and the caller
// says where to read it. StopRun is empty too: a stand run has no stop request; the plan's
// end switches the unit off.

#include "station/PlanExecutor.h"

TStationRoutines StandStationRoutines();
