/*
 * Merges the plan's own judged items into a run judgement and holds one unit's archive write until
 * it succeeds. JudgeStationUnit adds a "plan" phase and adjusts the overall outcome in a fixed
 * order: plans of live checks alone, stopped plans that left runs unmeasured, failed plan items,
 * then a plan that did not complete. TUnitOutbox's Finish captures the result-file bytes and a
 * private copy of the result store; Write tries the archive and on success drops the unit and
 * hands its judgement on; Retry repeats a failed write.
 */
#include "station/StationUnit.h"

#include <algorithm>
#include <utility>

#include "autotests/ResultFile.h"

TJudgement JudgeStationUnit(TJudgement runs, const TPlanResult& plan)
{
    TJudgedPhase phase;
    phase.Name = QStringLiteral("plan");
    phase.Title = QStringLiteral("Switching on and live checks of the test plan");
    phase.Items = plan.Items;
    phase.Measured = !plan.Items.empty();
    phase.Start = plan.Start;
    phase.End = plan.Finish;
    bool anyFail = false;
    for (const TJudgedItem& item : plan.Items)
        anyFail = anyFail || item.Verdict == TVerdict::Fail;
    // No items gives Skip, leaving the unit to be judged by its runs alone.
    phase.Outcome = !phase.Measured ? TPhaseOutcome::Skip : anyFail ? TPhaseOutcome::Fail : TPhaseOutcome::Pass;
    runs.Phases.push_back(phase);

    // A plan of live checks alone runs no stand run: its result file holds no measurement, yet
    // the unit is judged by the checks the plan made.
    if (phase.Measured && runs.Errors == QStringList{QStringLiteral("the file holds no measurement")}) {
        runs.Errors.clear();
        if (runs.Outcome == TOutcome::Error)
            runs.Outcome = runs.Aborted.isEmpty() ? TOutcome::Pass : TOutcome::Aborted;
    }

    // A plan that stopped before a required run leaves that run unmeasured: the unit was not
    // completed (ABORTED, with what is missing), not a unit that cannot be judged.
    const auto missing = [](const QString& error) {
        return error.endsWith(QLatin1String(" is required and was not measured"))
            || error == QLatin1String("the file holds no measurement");
    };
    // Every error must be a missing-run one; any other error keeps the outcome Error.
    if (plan.End != TPlanEnd::Completed && runs.Outcome == TOutcome::Error && !runs.Errors.isEmpty()
        && std::all_of(runs.Errors.cbegin(), runs.Errors.cend(), missing)) {
        for (const QString& error : std::as_const(runs.Errors))
            runs.Aborted << error + QStringLiteral(" (the plan stopped before it)");
        runs.Errors.clear();
        runs.Outcome = TOutcome::Aborted;
    }

    // A failed plan item overrides Pass and Aborted but never Error.
    if (anyFail && (runs.Outcome == TOutcome::Pass || runs.Outcome == TOutcome::Aborted))
        runs.Outcome = TOutcome::Fail;
    // Comes after the fail check, so a stopped plan with a failed item stays Fail and only a Pass
    // becomes Aborted; the stop is recorded either way.
    if (plan.End != TPlanEnd::Completed) {
        runs.Aborted << QStringLiteral("test plan ") + PlanEndText(plan.End) + QStringLiteral(": ") + plan.Message;
        if (runs.Outcome == TOutcome::Pass)
            runs.Outcome = TOutcome::Aborted;
    }
    return runs;
}

TArchiveWrite TUnitOutbox::Finish(const QString& folder, TArchiveUnit unit)
{
    const QByteArray bytes = ResultFileBytes();
    // The result file's bytes are taken now, so a retry writes the same file even if the program's
    // results change meanwhile.
    unit.WriteData = [bytes](const QString& path, QString* why) { return WriteFileAtomically(path, bytes, why); };
    Store.reset();
    // The unit's store pointer is redirected to a copy the outbox owns until the write succeeds;
    // the reset above drops any earlier unit's copy.
    if (unit.Report.Store) {
        Store = std::make_shared<const TResultStore>(*unit.Report.Store);
        unit.Report.Store = Store.get();
    }
    Pending = std::move(unit);
    return Write(folder);
}

TArchiveWrite TUnitOutbox::Retry(const QString& folder)
{
    if (!Pending) {
        TArchiveWrite none;
        none.Error = QStringLiteral("No unit waits to be archived");
        return none;
    }
    return Write(folder);
}

TArchiveWrite TUnitOutbox::Write(const QString& folder)
{
    const TArchiveWrite w = WriteUnitArchive(folder, *Pending);
    // On failure the unit stays pending and Error keeps the reason until a retry succeeds.
    if (!w.Written) {
        Error = w.Error;
        return w;
    }
    Error.clear();
    // The judgement is copied before Pending is reset, because it lives inside the unit.
    const TJudgement judgement = Pending->Report.Judgement;
    Pending.reset();
    Store.reset();
    // HandUnitToResults is called only when OnArchived is empty.
    if (OnArchived)
        OnArchived(judgement, w);
    else if (HandUnitToResults)
        HandUnitToResults(judgement, w);
    return w;
}
