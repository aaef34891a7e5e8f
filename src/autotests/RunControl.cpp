/*
 * Helpers shared by the four stand runs. They check the start fields, set the button state through
 * an optional window callback and read the expected step count from field 6. They also convert
 * point-frame fields and run a frame's storing so that a conversion error ends it quietly.
 */
#include "autotests/RunControl.h"

#include <algorithm>

#include "autotests/ResultStore.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"

bool StartFieldsFilled(const TAutoTestTexts& texts, std::initializer_list<int> fields)
{
    for (int field : fields) {
        // Fields are numbered from 1, so field 5 is texts[4]; the first empty one stops the check
        // with one message.
        if (texts.at(field - 1).isEmpty()) {
            ShowMessage(QStringLiteral("Incorrect values!"));
            return false;
        }
    }
    return true;
}

void ShowRunState(TStandRun run, bool running)
{
    if (StandRunControls.ShowRunState)
        StandRunControls.ShowRunState(run, running);
}

std::optional<int> ExpectedSteps(const TAutoTestTexts& texts)
{
    int32_t steps = 0;
    // Unparsable or negative gives nothing; 0 is accepted, and 350 is cut to RunSteps.
    if (!TryStrToInt(texts[5], steps) || steps < 0)
        return std::nullopt;
    return std::min<int>(steps, RunSteps);
}

uint16_t FieldWord(const QString& field) { return static_cast<uint16_t>(StrToInt(field)); }

float FieldSingle(const QString& field) { return static_cast<float>(StrToFloat(field)); }

void StoreUntilBadField(const std::function<void()>& store)
{
    try {
        // Only EConvertError is caught; stores made before the throw remain.
        store();
    } catch (const EConvertError&) {
    }
}
