/*
 * Drives the noise run: Start needs fields 1 to 5, clears the pass marks, sends the start frame
 * and expects GridPoints points. The stand's frames then switch the buttons, progress and record,
 * and fill the noise grid one channel per field.
 */
#include "autotests/NoiseTest.h"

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
const QString RunName = QStringLiteral("Noise");
}

void bStartNoiseClick()
{
    const TAutoTestTexts texts = AutoTestFieldTexts();
    if (!StartFieldsFilled(texts, {1, 2, 3, 4, 5}))
        return;
    ResetPassMarks();
    SendCommand(NoiseStartFrame(texts));
    RunRequested(RunName, GridPoints);
}

void NoiseStarted()
{
    ShowRunState(TStandRun::Noise, true);
    RunStarted(RunName);
    RecordRunStarted(TRunKind::Noise);
}

void StoreNoisePoint(const TParsedCommand& p)
{
    // Whole, as for "G": a point outside the grid is dropped.
    const int point = StrToInt(p.Params[0]);
    // Counted before any field is read, so a frame that fails to convert, or is off the grid,
    // still advances the progress.
    RunPoint(RunName);
    StoreUntilBadField([&] {
        for (int k = 1; k <= LoadChannelCount; ++k) {
            // Converted before the grid check, so a bad field ends the frame even for a dropped
            // point; channels stored before it keep their new values.
            const uint16_t noise = FieldWord(p.Params[k]);
            if (IsGridPoint(point))
                NoiseAt(k, point) = noise;
        }
    });
}

void NoiseEnded()
{
    ShowRunState(TStandRun::Noise, false);
    RunEnded(RunName);
    RecordRunEnded(TRunKind::Noise);
    RunRepaintShownGraph(false);
}
