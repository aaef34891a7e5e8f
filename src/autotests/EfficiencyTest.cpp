#include "autotests/EfficiencyTest.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"
#include "autotests/RunControl.h"
#include "autotests/RunProgress.h"
#include "config/AutoTestFields.h"
#include "core/Conversions.h"
#include "autotests/RunGraphHooks.h"
#include "link/Connection.h"

namespace {
const QString RunName = QStringLiteral("PFC");

// What the last start frame asked for: its steps and total power, as sent.
struct TRequestedRun {
    std::optional<int> Steps;
    std::optional<double> TotalPower;
};
TRequestedRun Requested;

TRequestedRun RequestOf(const TAutoTestTexts& texts)
{
    TRequestedRun run;
    int32_t steps = 0;
    if (TryStrToInt(texts[5], steps) && steps > 0)
        run.Steps = steps;
    double power = 0;
    if (TryStrToFloat(texts[2], power) && std::isfinite(power))
        run.TotalPower = power;
    return run;
}
} // namespace

void bStartPFCClick()
{
    const TAutoTestTexts texts = AutoTestFieldTexts();
    // The type is a one-character field the stand cannot do without.
    if (!StartFieldsFilled(texts, {5}))
        return;
    SendCommand(EfficiencyStartFrame(texts));
    Requested = RequestOf(texts);
    RunRequested(RunName, ExpectedSteps(texts));
}

void EfficiencyStarted()
{
    ShowRunState(TStandRun::Efficiency, true);
    RunStarted(RunName);
    // A new run replaces the one before: its steps are not left to mix with the new ones, and
    // the load of each step follows this run's own step count. Without a start frame of ours
    // (the stand started it by itself) the fields on show are what it runs by.
    std::memset(static_cast<void*>(&ResultStore.EfficiencyRun), 0, sizeof ResultStore.EfficiencyRun);
    const TRequestedRun run = Requested.Steps ? Requested : RequestOf(AutoTestFieldTexts());
    Requested = {};
    RecordRunStarted(TRunKind::Efficiency);
    RecordEfficiencyRun(run.Steps, run.TotalPower);
}

void StoreEfficiencyPoint(const TParsedCommand& p)
{
    StoreUntilBadField([&] {
        const int step = StrToInt(p.Params[0]);
        RunPoint(RunName);
        if (!IsRunStep(step))
            return;
        EfficiencyPoint& ratio = ResultStore.EfficiencyRun.ratios[step];
        ThermalPoint& thermal = ResultStore.EfficiencyRun.thermal[step];
        ratio.powerFactor = static_cast<uint8_t>(StrToInt(p.Params[1]));
        ratio.efficiency = static_cast<uint8_t>(StrToInt(p.Params[2]));
        thermal.temperature = FieldSingle(p.Params[3]);
        thermal.fan1Speed = FieldWord(p.Params[4]);
        thermal.fan2Speed = FieldWord(p.Params[5]);
    });
}

void EfficiencyEnded()
{
    ShowRunState(TStandRun::Efficiency, false);
    RunEnded(RunName);
    RecordRunEnded(TRunKind::Efficiency);
    RunPaintEfficiencyGraph();
    RunPaintFanGraph();
}
