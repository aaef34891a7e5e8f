#pragma once
// The station's plan executor driven through the main window: each routine is what the front
// panel's button or control does, so a plan sends the very frames an engineer's clicks send.

#include "station/PlanExecutor.h"

class TMForm;

TStationRoutines MainWindowStationRoutines(TMForm& form);
