/*
 * Drives a test plan as a two-stage state machine ticked by a QTimer. In Begin, each tick checks
 * for the plan's end, a pending Stop and the line, then BeginStep sends the step's command; in
 * Waiting, each tick WaitStep polls the routines until the step's condition is met or its time
 * runs out. StepDone advances Index and returns to Begin, so the next step starts on the following
 * tick. Fail and Finish stop the timer, clear Active and hand Outcome to OnFinished. The free
 * judging functions turn PWR_OK delays and live readings into the items gathered in Outcome.Items.
 */
#include "station/PlanExecutor.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to two decimals so a value is judged as shown: a deviation of 5.004 % becomes 5.00 and
// passes an upper limit of 5.00.
double AsShown(double x) { return std::round(x * 100) / 100; }

// Both bounds are inclusive and each may be missing; with neither, every value passes.
TVerdict Within(double value, std::optional<double> low, std::optional<double> high)
{
    const double v = AsShown(value);
    if ((low && v < *low) || (high && v > *high))
        return TVerdict::Fail;
    return TVerdict::Pass;
}

// Rounded to the nearest millisecond: 2.5 s gives 2500 ms.
int64_t Ms(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1000)); }

} // namespace

QString PlanEndText(TPlanEnd end)
{
    switch (end) {
    case TPlanEnd::Completed: return QStringLiteral("completed");
    case TPlanEnd::Stopped: return QStringLiteral("stopped");
    case TPlanEnd::Failed: return QStringLiteral("failed");
    }
    // Reached only for a value outside the enum, giving empty text.
    return {};
}

std::vector<TJudgedItem> JudgeLiveReadings(const TLimitsProfile& profile, int stepNumber,
                                           const std::function<std::optional<double>(int channel)>& reading)
{
    std::vector<TJudgedItem> items;
    // Rails are numbered from 1 while profile.Rails is indexed from 0; rail c asks the reading
    // function for channel c.
    for (int c = 1; c <= RailCount; ++c) {
        const TRailLimits& rail = profile.Rails[c - 1];
        TJudgedItem item;
        item.Name = QStringLiteral("%1 deviation at step %2").arg(rail.Name).arg(stepNumber);
        item.Units = QStringLiteral("%");
        item.Low = -rail.ToleranceMinus;
        item.High = rail.TolerancePlus;
        // An absent rail is reported NotPresent without asking for a reading.
        if (rail.Presence == TRailPresence::Absent) {
            item.Verdict = TVerdict::NotPresent;
            item.Note = QStringLiteral("not present");
            items.push_back(item);
            continue;
        }
        // An empty reading function counts as no reading on every rail.
        const std::optional<double> v = reading ? reading(c) : std::nullopt;
        // A zero nominal is never judged, since the deviation below divides by it. A reading of
        // exactly 0 V is judged only on a rail that must be present, where it fails far outside
        // tolerance; on other rails it counts as not measured.
        const bool judged = v && std::isfinite(*v) && rail.Nominal != 0 &&
                            (rail.Presence == TRailPresence::Present || *v != 0);
        if (!judged) {
            // A missing reading fails only a rail that must be present; any other rail is
            // NotMeasured.
            item.Verdict = rail.Presence == TRailPresence::Present ? TVerdict::Fail : TVerdict::NotMeasured;
            item.Note = QStringLiteral("not measured");
            items.push_back(item);
            continue;
        }
        // Divided by the nominal's magnitude, so the sign follows the voltage: 12.6 V against 12 V
        // gives +5 %, -12.6 V against -12 V gives -5 %.
        const double deviation = (*v - rail.Nominal) / std::fabs(rail.Nominal) * 100;
        item.Value = AsShown(deviation);
        item.Source = TValueSource::Live;
        // Within rounds the raw deviation the same way as Value, so the verdict matches the figure
        // shown.
        item.Verdict = Within(deviation, item.Low, item.High);
        item.Note = QStringLiteral("live reading %1 V").arg(*v, 0, 'f', 2);
        items.push_back(item);
    }
    return items;
}

TJudgedItem JudgePwrOk(const TLimitsProfile& profile, int stepNumber, std::optional<int> ms)
{
    TJudgedItem item;
    item.Name = QStringLiteral("PWR_OK delay at step %1").arg(stepNumber);
    item.Units = QStringLiteral("ms");
    item.Low = profile.PwrOkMinMs;
    item.High = profile.PwrOkMaxMs;
    // No delay always fails, whatever the limits; Within is not consulted.
    if (!ms) {
        item.Verdict = TVerdict::Fail;
        item.Note = QStringLiteral("PWR_OK was not reported");
        return item;
    }
    item.Value = *ms;
    item.Source = TValueSource::Live;
    item.Verdict = Within(*ms, item.Low, item.High);
    return item;
}

TPlanExecutor::TPlanExecutor(const TTestPlan& plan, const TStationRoutines& routines, const TLimitsProfile& profile,
                             QObject* parent)
    : QObject(parent), Plan(plan), Routines(routines), Profile(profile)
{
    // Polls every 100 ms unless SetTickMs changes it.
    Ticker.setInterval(100);
    connect(&Ticker, &QTimer::timeout, this, [this] { Tick(); });
}

void TPlanExecutor::Start()
{
    // A second Start while running is ignored; otherwise Outcome is reset, dropping an earlier
    // plan's items.
    if (Active)
        return;
    Outcome = TPlanResult{};
    Outcome.Start = QDateTime::currentDateTime();
    Active = true;
    StopAsked = false;
    Index = 0;
    Stage = TStage::Begin;
    Ticker.start();
}

void TPlanExecutor::Stop() { StopAsked = true; }

void TPlanExecutor::StopNow(const QString& why)
{
    if (!Active)
        return;
    // Index past the last step means every step is done but the tick that would complete the plan
    // has not come; it ends Stopped instead.
    if (Index >= int(Plan.Steps.size())) {
        Finish(TPlanEnd::Stopped, QStringLiteral("Stopped after the last step: ") + why);
        return;
    }
    const TPlanStep& step = Plan.Steps[Index];
    // Only a waiting step has something under way; in Begin nothing has been sent for the step at
    // Index.
    if (Stage == TStage::Waiting) {
        // Only step kinds that StepRun maps to a run have a stand run to stop; without StopRun the
        // run is left going.
        if (const auto run = StepRun(step.Kind); run && Routines.StopRun)
            Routines.StopRun(*run);
        if (step.Kind == TStepKind::LiveCheck)
            TakeOffLoads();
    }
    Finish(TPlanEnd::Stopped, StepLabel() + QStringLiteral(": ") + why);
}

QString TPlanExecutor::StepLabel() const
{
    return QStringLiteral("Step %1 of %2 (%3)")
        .arg(Index + 1)
        .arg(Plan.Steps.size())
        .arg(StepKindName(Plan.Steps[Index].Kind));
}

int64_t TPlanExecutor::StepBudgetMs(const TPlanStep& step) const
{
    // PowerOff counts no time; run steps count their Timeout in whole seconds.
    switch (step.Kind) {
    case TStepKind::PowerOn: return Ms(step.WaitSeconds);
    case TStepKind::LiveCheck: return Ms(step.SettleSeconds);
    case TStepKind::PowerOff: return 0;
    default: return int64_t(step.TimeoutSeconds) * 1000;
    }
}

void TPlanExecutor::Report()
{
    if (!OnProgress || Index >= int(Plan.Steps.size()))
        return;
    const TPlanStep& step = Plan.Steps[Index];
    TPlanProgress p;
    p.Step = Index + 1;
    p.StepCount = int(Plan.Steps.size());
    p.Kind = step.Kind;
    p.Text = QStringLiteral("Step %1 of %2: %3").arg(p.Step).arg(p.StepCount).arg(StepKindName(step.Kind));
    if (StepRun(step.Kind) && Stage == TStage::Waiting && Routines.RunProgressText)
        p.RunText = Routines.RunProgressText();
    // Before a step begins, its whole budget counts as left.
    const int64_t elapsed = Stage == TStage::Waiting ? Routines.Now() - StepStarted : 0;
    // Clamped so an overrun step adds nothing: a 900 s budget with 30 s gone leaves 870000 ms,
    // plus every later step's budget.
    p.LeftMs = std::max<int64_t>(0, StepBudgetMs(step) - elapsed);
    for (size_t i = Index + 1; i < Plan.Steps.size(); ++i)
        p.LeftMs += StepBudgetMs(Plan.Steps[i]);
    OnProgress(p);
}

void TPlanExecutor::Tick()
{
    if (!Active)
        return;
    if (Stage == TStage::Begin) {
        // Checked before StopAsked, so a Stop after the last step still ends the plan Completed.
        if (Index >= int(Plan.Steps.size())) {
            Finish(TPlanEnd::Completed, QStringLiteral("All %1 steps done").arg(Plan.Steps.size()));
            return;
        }
        // Stop takes effect only here, between steps.
        if (StopAsked) {
            Finish(TPlanEnd::Stopped,
                   QStringLiteral("Stopped before step %1 of %2").arg(Index + 1).arg(Plan.Steps.size()));
            return;
        }
        // The line is checked before each step; if it is down, the plan fails at the step about to
        // start.
        if (!Routines.LineUp()) {
            Fail(QStringLiteral("the line to the stand is not open"));
            return;
        }
        BeginStep();
    } else {
        WaitStep();
    }
}

void TPlanExecutor::BeginStep()
{
    const TPlanStep& step = Plan.Steps[Index];
    // Taken before the command, so the step's time includes sending it.
    StepStarted = Routines.Now();
    QString why;
    switch (step.Kind) {
    case TStepKind::PowerOn:
        if (!Routines.PowerOn(&why))
            return Fail(QStringLiteral("switching on was refused: ") + why);
        break;
    case TStepKind::LiveCheck:
        // Loads are set in plan order; at the first refusal every load of the step is set to 0,
        // those not yet set included.
        for (const TStepLoad& load : step.Loads)
            if (!Routines.SetLoad(load.Channel, load.Amps, &why)) {
                TakeOffLoads();
                return Fail(QStringLiteral("the load of %1 A on %2 was refused: %3")
                                .arg(load.Amps)
                                .arg(LoadChannelNames[load.Channel], why));
            }
        break;
    case TStepKind::PowerOff:
        if (!Routines.PowerOff(&why))
            return Fail(QStringLiteral("switching off was refused: ") + why);
        // Said like every other step, though it waits for nothing.
        Report();
        // PowerOff advances within BeginStep and never enters Waiting; the next step begins on the
        // next tick.
        return StepDone();
    default: {
        const TRunKind run = *StepRun(step.Kind);
        // The end count is taken before the start, so only an end arriving after it raises the
        // count above EndsBefore.
        EndsBefore = Routines.RunEnds(run);
        if (!Routines.StartRun(run, step.Fields, &why))
            return Fail(QStringLiteral("the start was refused: ") + why);
    }
    }
    // Only a step whose command was accepted reaches Waiting.
    Stage = TStage::Waiting;
    Report();
}

void TPlanExecutor::WaitStep()
{
    const TPlanStep& step = Plan.Steps[Index];
    // The line is checked on every tick while a step waits.
    if (!Routines.LineUp())
        return Fail(QStringLiteral("the line to the stand was lost"));
    const int64_t elapsed = Routines.Now() - StepStarted;
    switch (step.Kind) {
    case TStepKind::PowerOn:
        // A PWR_OK report ends the step at once, before WaitSeconds; the item may still fail its
        // limits without stopping the plan.
        if (const auto ms = Routines.PwrOkOnMs()) {
            Outcome.Items.push_back(JudgePwrOk(Profile, step.Number, ms));
            return StepDone();
        }
        // The failed item is recorded before the plan fails, so the judgement shows it.
        if (elapsed >= Ms(step.WaitSeconds)) {
            Outcome.Items.push_back(JudgePwrOk(Profile, step.Number, std::nullopt));
            return Fail(QStringLiteral("PWR_OK was not reported within %1 s").arg(step.WaitSeconds));
        }
        break;
    case TStepKind::LiveCheck:
        // Readings are taken once, when the settle time has passed, then the loads are taken off.
        if (elapsed >= Ms(step.SettleSeconds)) {
            for (TJudgedItem& item : JudgeLiveReadings(Profile, step.Number, Routines.Reading))
                Outcome.Items.push_back(item);
            TakeOffLoads();
            return StepDone();
        }
        break;
    default: {
        const TRunKind run = *StepRun(step.Kind);
        // Any new end of the run completes the step, whatever the run found.
        if (Routines.RunEnds(run) > EndsBefore)
            return StepDone();
        if (elapsed >= int64_t(step.TimeoutSeconds) * 1000) {
            if (Routines.StopRun)
                Routines.StopRun(run);
            return Fail(QStringLiteral("the run did not end within %1 s").arg(step.TimeoutSeconds));
        }
    }
    }
    // Reached only while the step is still waiting; every finishing path returns before it.
    Report();
}

void TPlanExecutor::TakeOffLoads()
{
    // Refusals while taking loads off are not reported.
    QString ignored;
    // Reads the step at Index, so it must run before StepDone advances Index, as both callers do.
    for (const TStepLoad& load : Plan.Steps[Index].Loads)
        Routines.SetLoad(load.Channel, 0, &ignored);
}

void TPlanExecutor::StepDone()
{
    // Counts only steps that ended normally; a failed step is not counted.
    ++Outcome.StepsDone;
    ++Index;
    Stage = TStage::Begin;
}

void TPlanExecutor::Fail(const QString& why)
{
    // FailedStep is 1-based, like the step labels.
    Outcome.FailedStep = Index + 1;
    Finish(TPlanEnd::Failed, StepLabel() + QStringLiteral(": ") + why);
}

void TPlanExecutor::Finish(TPlanEnd end, const QString& message)
{
    // Stopped and marked inactive first, so no later tick acts on the plan and Running() is
    // already false inside OnFinished.
    Ticker.stop();
    Active = false;
    Outcome.End = end;
    Outcome.Message = message;
    Outcome.Finish = QDateTime::currentDateTime();
    if (OnFinished)
        OnFinished(Outcome);
}
