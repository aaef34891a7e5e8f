// The end of a unit: the plan's checks join the runs' judgement and a plan that did not complete
// never passes; a unit whose archive cannot be written waits with its own results while the
// store goes on, is written whole once the folder is there, and only then goes to the results.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "TestRegistry.h"
#include "autotests/ResultFile.h"
#include "autotests/ResultStore.h"
#include "report/JudgementJson.h"
#include "station/StationUnit.h"

// Declaring both enums as metatypes lets them be used as QTest data columns and read back with
// QFETCH.
Q_DECLARE_METATYPE(TOutcome)
Q_DECLARE_METATYPE(TPlanEnd)

class StationUnitTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row. The hook is reset because
    // the lambda set in WaitsWithItsOwnResultsUntilWritten captures locals by reference, and a
    // later hand-off must not reach them after that test has returned. The store is emptied so
    // that the next test starts from no results.
    void cleanup()
    {
        HandUnitToResults = nullptr;
        ClearResults();
    }

    // Each row gives the runs' own outcome, how the plan ended and whether its one check fails,
    // then the unit outcome expected. A failing check outranks an unfinished plan and an aborted
    // run (rows "could not go on after a fail" and "a run aborted"). An unfinished plan with
    // nothing failing gives Aborted. An Error from the runs stays Error even when the plan
    // stopped.
    void Outcome_data()
    {
        QTest::addColumn<TOutcome>("runs");
        QTest::addColumn<TPlanEnd>("end");
        QTest::addColumn<bool>("planItemFails");
        QTest::addColumn<TOutcome>("unit");
        QTest::newRow("all pass") << TOutcome::Pass << TPlanEnd::Completed << false << TOutcome::Pass;
        QTest::newRow("PWR_OK fails") << TOutcome::Pass << TPlanEnd::Completed << true << TOutcome::Fail;
        QTest::newRow("a run fails") << TOutcome::Fail << TPlanEnd::Completed << false << TOutcome::Fail;
        QTest::newRow("stopped, nothing failed") << TOutcome::Pass << TPlanEnd::Stopped << false << TOutcome::Aborted;
        QTest::newRow("step could not go on") << TOutcome::Pass << TPlanEnd::Failed << false << TOutcome::Aborted;
        QTest::newRow("could not go on after a fail") << TOutcome::Pass << TPlanEnd::Failed << true << TOutcome::Fail;
        QTest::newRow("a run aborted, plan item fails") << TOutcome::Aborted << TPlanEnd::Failed << true << TOutcome::Fail;
        QTest::newRow("cannot be judged") << TOutcome::Error << TPlanEnd::Stopped << false << TOutcome::Error;
    }
    void Outcome()
    {
        QFETCH(TOutcome, runs);
        QFETCH(TPlanEnd, end);
        QFETCH(bool, planItemFails);
        QFETCH(TOutcome, unit);
        TJudgement judgement;
        judgement.Outcome = runs;
        TPlanResult plan;
        plan.End = end;
        plan.Message = "Step 3 of 4 (crossload): the line to the stand was lost";
        // These rows make the check fail by passing an empty reading; passing 200 makes the same
        // check pass.
        plan.Items.push_back(JudgePwrOk(TLimitsProfile(), 1, planItemFails ? std::optional<int>() : std::optional<int>(200)));
        const TJudgement j = JudgeStationUnit(judgement, plan);
        QCOMPARE(j.Outcome, unit);
        // The plan's checks reach the judgement as a phase named "plan" that holds the single
        // item, with its own pass or fail.
        const TJudgedPhase* phase = j.Phase("plan");
        QVERIFY(phase);
        QCOMPARE(phase->Items.size(), size_t(1));
        QCOMPARE(phase->Outcome, planItemFails ? TPhaseOutcome::Fail : TPhaseOutcome::Pass);
        // The plan's message is copied into Aborted only when the plan did not complete, whatever
        // the runs did.
        QCOMPARE(j.Aborted.join(' ').contains("the line to the stand was lost"), end != TPlanEnd::Completed);
        const QByteArray json = JudgementJson(j);
        QVERIFY(json.contains("\"name\": \"plan\""));
        // The JSON marks the item's source as a live reading only in the rows where a reading was
        // given.
        QCOMPARE(json.contains("\"source\": \"live reading\""), !planItemFails);
    }

    // A plan of live checks alone: no stand run, yet the unit is judged by its checks.
    void PlanWithoutRunsIsJudgedByItsChecks_data()
    {
        QTest::addColumn<bool>("planItems");
        QTest::addColumn<bool>("pwrOkFails");
        QTest::addColumn<TOutcome>("unit");
        QTest::newRow("checks pass") << true << false << TOutcome::Pass;
        QTest::newRow("a check fails") << true << true << TOutcome::Fail;
        QTest::newRow("nothing measured at all") << false << false << TOutcome::Error;
    }
    void PlanWithoutRunsIsJudgedByItsChecks()
    {
        QFETCH(bool, planItems);
        QFETCH(bool, pwrOkFails);
        QFETCH(TOutcome, unit);
        // With the store emptied and no run required below, JudgeUnit has nothing at all to judge,
        // so the runs alone come out as Error.
        ClearResults();
        TJudgeInput input;
        input.Store = &ResultStore;
        input.Profile.Required.clear();
        const TJudgement runs = JudgeUnit(input);
        QCOMPARE(runs.Outcome, TOutcome::Error);
        TPlanResult plan;
        if (planItems)
            plan.Items.push_back(JudgePwrOk(TLimitsProfile(), 1, pwrOkFails ? std::optional<int>() : std::optional<int>(200)));
        // The plan's checks decide here: a passing check gives Pass and a failing one gives Fail.
        // With no checks the Error from the runs remains.
        const TJudgement j = JudgeStationUnit(runs, plan);
        QCOMPARE(j.Outcome, unit);
        // The runs' errors are dropped exactly when the checks give the unit an outcome, so Errors
        // is empty unless the unit is still Error.
        QCOMPARE(j.Errors.isEmpty(), unit != TOutcome::Error);
    }

    // A plan that stopped before a required run: the unit was not completed, it is not a unit
    // that cannot be judged; a failing check still fails it.
    void PlanStoppedBeforeARequiredRun_data()
    {
        QTest::addColumn<TPlanEnd>("end");
        QTest::addColumn<bool>("pwrOkFails");
        QTest::addColumn<TOutcome>("unit");
        // Only a plan that completed without the required run is a unit that cannot be judged. A
        // stopped or failed plan makes it Aborted, or Fail when a check failed.
        QTest::newRow("line lost") << TPlanEnd::Failed << false << TOutcome::Aborted;
        QTest::newRow("stopped") << TPlanEnd::Stopped << false << TOutcome::Aborted;
        QTest::newRow("stopped after a failing check") << TPlanEnd::Stopped << true << TOutcome::Fail;
        QTest::newRow("completed without the run") << TPlanEnd::Completed << false << TOutcome::Error;
    }
    void PlanStoppedBeforeARequiredRun()
    {
        QFETCH(TPlanEnd, end);
        QFETCH(bool, pwrOkFails);
        QFETCH(TOutcome, unit);
        ClearResults();
        TJudgeInput input;
        input.Store = &ResultStore;
        const TJudgement runs = JudgeUnit(input);  // crossload, noise and efficiency required, none run
        QCOMPARE(runs.Outcome, TOutcome::Error);
        TPlanResult plan;
        plan.End = end;
        plan.Message = "Step 3 of 7 (crossload): the line to the stand was lost";
        plan.Items.push_back(JudgePwrOk(TLimitsProfile(), 1, pwrOkFails ? std::optional<int>() : std::optional<int>(200)));
        const TJudgement j = JudgeStationUnit(runs, plan);
        QCOMPARE(j.Outcome, unit);
        // When the plan did not complete, each required run that was never measured is listed
        // under Aborted instead of Errors, for example noise.
        if (unit != TOutcome::Error) {
            QVERIFY(j.Errors.isEmpty());
            QVERIFY2(j.Aborted.join(' ').contains("noise is required and was not measured"), qPrintable(j.Aborted.join(' ')));
        }
    }

    void WaitsWithItsOwnResultsUntilWritten()
    {
        QTemporaryDir dir;
        // The store is filled, and the bytes of its result file are kept, so that the archived
        // .dat can later be checked against this unit and not against whatever the store holds by
        // then.
        FillRandomResults();
        const QByteArray unitBytes = ResultFileBytes();
        int handed = 0;
        QString handedBase;
        // The hook counts hand-offs and records the base name, to prove a unit reaches the results
        // only after it is written, and only once.
        HandUnitToResults = [&](const TJudgement&, const TArchiveWrite& w) {
            ++handed;
            handedBase = w.Base;
        };

        // A plain file named "blocked" makes "blocked/archive" impossible to create as a folder,
        // so Finish has to fail.
        QFile blocker(dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        TUnitOutbox outbox;
        TArchiveUnit unit;
        unit.Serial = "SN9";
        unit.Start = QDateTime(QDate(2026, 5, 12), QTime(9, 0, 0));
        // A failed write leaves the unit waiting with an error message, and it is not handed on.
        const TArchiveWrite failed = outbox.Finish(dir.filePath("blocked/archive"), unit);
        QVERIFY(!failed.Written);
        QVERIFY(outbox.Waiting());
        QVERIFY(!outbox.LastError().isEmpty());
        QCOMPARE(handed, 0);

        // The store goes on to the next unit; the waiting unit keeps its own results.
        ClearResults();
        // This proves the store really changed, so the later byte comparison shows that the outbox
        // kept the unit's own results.
        QVERIFY(ResultFileBytes() != unitBytes);
        // The retry goes to a folder that can be created, and the waiting unit is written there.
        const TArchiveWrite written = outbox.Retry(dir.filePath("archive"));
        QVERIFY2(written.Written, qPrintable(written.Error));
        QVERIFY(!outbox.Waiting());
        QFile dat(written.Base + ".dat");
        QVERIFY(dat.open(QIODevice::ReadOnly));
        // The archived result file matches the bytes captured before the store was cleared.
        QCOMPARE(dat.readAll(), unitBytes);
        QCOMPARE(handed, 1);
        QCOMPARE(handedBase, written.Base);
        // Nothing waits any more.
        QVERIFY(!outbox.Retry(dir.filePath("archive")).Written);
        QCOMPARE(handed, 1);
    }

    // The report of a waiting unit draws from the results the unit had, not the next unit's.
    void WaitingUnitReportKeepsItsOwnStore()
    {
        QTemporaryDir dir;
        FillRandomResults();
        // This copy is taken before the store is cleared, so it still holds this unit's results
        // for the comparison below.
        const TResultStore unitStore = ResultStore;
        QFile blocker(dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        TUnitOutbox outbox;
        TArchiveUnit unit;
        unit.Serial = "SN10";
        // The report points at the shared store, which the next unit will overwrite.
        unit.Report.Store = &ResultStore;
        QVERIFY(!outbox.Finish(dir.filePath("blocked/archive"), unit).Written);
        ClearResults();
        // After the failed write, the pending unit's report no longer points at the shared store
        // but at a store held by the outbox.
        const TResultStore* kept = outbox.PendingUnit()->Report.Store;
        QVERIFY(kept);
        QVERIFY(kept != &ResultStore);
        // The kept store must be byte for byte the store as it was before ClearResults.
        QCOMPARE(std::memcmp(kept, &unitStore, sizeof unitStore), 0);
        QVERIFY(outbox.Retry(dir.filePath("archive")).Written);
    }
};

TARVIK_TEST(StationUnitTest)
#include "StationUnitTest.moc"
