#include "autotests/CrossLoadTest.h"

#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"
#include "autotests/RunControl.h"
#include "autotests/RunProgress.h"
#include "config/AutoTestFields.h"
#include "core/Conversions.h"
#include "core/ProgramState.h"
#include "autotests/RunGraphHooks.h"
#include "link/Connection.h"
#include "monitor/MeasurementDisplay.h"

namespace {
const QString RunName = QStringLiteral("KHX");
}

void bATStartClick()
{
    const TAutoTestTexts texts = AutoTestFieldTexts();
    if (!StartFieldsFilled(texts, {1, 2, 3, 4, 5}))
        return;
    ResetPassMarks();
    // The buttons change when the stand acknowledges the start.
    SendCommand(CrossLoadStartFrame(texts));
    RunRequested(RunName, GridPoints);
}

void CrossLoadStarted()
{
    CrossLoadRunning = true;
    ShowRunState(TStandRun::CrossLoad, true);
    RunStarted(RunName);
    RecordRunStarted(TRunKind::CrossLoad);
}

void StoreCrossLoadPoint(const TParsedCommand& p)
{
    // The point number whole: one outside 0..11999 is dropped, never cut to 16 bits (65537
    // would otherwise overwrite point 1).
    const int point = StrToInt(p.Params[0]);
    RunPoint(RunName);
    StoreUntilBadField([&] {
        for (int k = 1; k <= LoadChannelCount; ++k) {
            const float voltage = FieldSingle(p.Params[2 * k - 1]);
            const float current = FieldSingle(p.Params[2 * k]);
            // A point outside the grid has no place to go; its frame is still logged.
            if (IsGridPoint(point))
                CrossLoadAt(k, point) = CrossLoadPoint{voltage, current};
        }
    });
}

void CrossLoadEnded()
{
    CrossLoadRunning = false;
    ShowRunState(TStandRun::CrossLoad, false);
    RunEnded(RunName);
    RecordRunEnded(TRunKind::CrossLoad);
    RunRepaintShownGraph(false);
}
