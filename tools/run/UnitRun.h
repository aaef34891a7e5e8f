#pragma once
// One unit on the stand, as tarvik-run runs it: the plan through the station's executor and the
// routines it is given, the progress printed, the end of the unit (judgement, archive, record)
// through the station's own routine, the JSON judgement where asked, and the exit code.
//
// Exit codes: the unit's outcome (0 PASS, 1 FAIL, 2 ERROR or ABORTED: not tested to its end, the
// line lost); 3 when it passed but its archive or its JSON could not be written (a failing unit
// stays 1 whatever else went wrong); 128 + the signal when a signal stopped it.

#include <QString>
#include <QStringList>
#include <functional>

#include "ProgressLines.h"
#include "config/LimitsProfile.h"
#include "report/Verdicts.h"
#include "station/PlanExecutor.h"
#include "station/UnitEnd.h"
#include "station/TestPlan.h"

struct TUnitRunSetup {
    TTestPlan Plan;
    TLimitsProfile Profile;
    QString Serial;
    QString Json;  // empty: none; "-": standard output
    // The station's end of a unit (TUnitEnd::Finish): judges the unit from the store and the
    // plan's result, writes its archive and hands its record to the results database.
    std::function<TUnitEndOutcome(const TPlanResult&)> FinishUnit;
};

class TUnitRunner {
public:
    TUnitRunner(TUnitRunSetup setup, TStationRoutines routines, TProgressLines& progress);

    // Runs the plan to its end (the event loop runs meanwhile) and returns the exit code.
    int Run();
    // Ctrl+C or SIGTERM (its number): the plan stops at once, between two frames, and the
    // unit is switched off; what was received is still judged and archived.
    void Stop(int signal);

    // How often the executor looks at the stand (ms); the tests make it quick.
    void SetTickMs(int ms) { TickMs = ms; }

private:
    TUnitRunSetup Setup;
    TStationRoutines Routines;
    TProgressLines& Progress;
    TPlanExecutor* Executor = nullptr;
    int Signal = 0;
    int TickMs = 100;
};

// The exit code of a judged unit, before a signal or a write failure is considered.
int UnitExitCode(TOutcome outcome);
