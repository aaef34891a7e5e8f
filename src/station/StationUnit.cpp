#include "station/StationUnit.h"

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
    phase.Outcome = !phase.Measured ? TPhaseOutcome::Skip : anyFail ? TPhaseOutcome::Fail : TPhaseOutcome::Pass;
    runs.Phases.push_back(phase);

    if (anyFail && (runs.Outcome == TOutcome::Pass || runs.Outcome == TOutcome::Aborted))
        runs.Outcome = TOutcome::Fail;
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
    unit.WriteData = [bytes](const QString& path, QString* why) { return WriteFileAtomically(path, bytes, why); };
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
    if (!w.Written) {
        Error = w.Error;
        return w;
    }
    Error.clear();
    const TJudgement judgement = Pending->Report.Judgement;
    Pending.reset();
    if (HandUnitToResults)
        HandUnitToResults(judgement, w);
    return w;
}
