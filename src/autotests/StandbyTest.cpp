/*
 * Drives the +5Vstb stand run: the Start button sends its start frame and marks the run under way
 * at once, each point frame advances the progress and is stored under its step, and the end frame
 * returns the buttons to idle and closes the progress line.
 */
#include "autotests/StandbyTest.h"

#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"
#include "autotests/RunControl.h"
#include "autotests/RunProgress.h"
#include "config/AutoTestFields.h"
#include "core/Conversions.h"
#include "autotests/RunGraphHooks.h"
#include "link/Connection.h"
#include "monitor/MeasurementDisplay.h"

namespace {
const QString RunName = QStringLiteral("+5Vstb");
}

void bSTStartClick()
{
    const TAutoTestTexts texts = AutoTestFieldTexts();
    if (!StartFieldsFilled(texts, {7, 6}))
        return;
    ResetPassMarks();
    SendCommand(StandbyStartFrame(texts));
    // No frame acknowledges this run: it is under way once requested.
    RunRequested(RunName, ExpectedSteps(texts));
    RecordRunStarted(TRunKind::Standby);
    RunStarted(RunName);
}

void StoreStandbyPoint(const TParsedCommand& p)
{
    const int step = StrToInt(p.Params[0]);
    // Counted before the fields are read, so a point whose fields fail still advances the progress
    // count.
    RunPoint(RunName);
    StoreUntilBadField([&] {
        const float voltage = FieldSingle(p.Params[1]);
        const float current = FieldSingle(p.Params[2]);
        if (IsRunStep(step))
            ResultStore.StandbyRun[step] = StandbyPoint{voltage, current};
    });
}

void StandbyEnded()
{
    ShowRunState(TStandRun::Standby, false);
    RunEnded(RunName);
    RecordRunEnded(TRunKind::Standby);
    RunRepaintShownGraph(false);
}
