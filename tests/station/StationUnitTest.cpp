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

Q_DECLARE_METATYPE(TOutcome)
Q_DECLARE_METATYPE(TPlanEnd)

class StationUnitTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        HandUnitToResults = nullptr;
        ClearResults();
    }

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
        plan.Items.push_back(JudgePwrOk(TLimitsProfile(), 1, planItemFails ? std::optional<int>() : std::optional<int>(200)));
        const TJudgement j = JudgeStationUnit(judgement, plan);
        QCOMPARE(j.Outcome, unit);
        const TJudgedPhase* phase = j.Phase("plan");
        QVERIFY(phase);
        QCOMPARE(phase->Items.size(), size_t(1));
        QCOMPARE(phase->Outcome, planItemFails ? TPhaseOutcome::Fail : TPhaseOutcome::Pass);
        QCOMPARE(j.Aborted.join(' ').contains("the line to the stand was lost"), end != TPlanEnd::Completed);
        const QByteArray json = JudgementJson(j);
        QVERIFY(json.contains("\"name\": \"plan\""));
        QCOMPARE(json.contains("\"source\": \"live reading\""), !planItemFails);
    }

    void WaitsWithItsOwnResultsUntilWritten()
    {
        QTemporaryDir dir;
        FillRandomResults();
        const QByteArray unitBytes = ResultFileBytes();
        int handed = 0;
        QString handedBase;
        HandUnitToResults = [&](const TJudgement&, const TArchiveWrite& w) {
            ++handed;
            handedBase = w.Base;
        };

        QFile blocker(dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        TUnitOutbox outbox;
        TArchiveUnit unit;
        unit.Serial = "SN9";
        unit.Start = QDateTime(QDate(2026, 5, 12), QTime(9, 0, 0));
        const TArchiveWrite failed = outbox.Finish(dir.filePath("blocked/archive"), unit);
        QVERIFY(!failed.Written);
        QVERIFY(outbox.Waiting());
        QVERIFY(!outbox.LastError().isEmpty());
        QCOMPARE(handed, 0);

        // The store goes on to the next unit; the waiting unit keeps its own results.
        ClearResults();
        QVERIFY(ResultFileBytes() != unitBytes);
        const TArchiveWrite written = outbox.Retry(dir.filePath("archive"));
        QVERIFY2(written.Written, qPrintable(written.Error));
        QVERIFY(!outbox.Waiting());
        QFile dat(written.Base + ".dat");
        QVERIFY(dat.open(QIODevice::ReadOnly));
        QCOMPARE(dat.readAll(), unitBytes);
        QCOMPARE(handed, 1);
        QCOMPARE(handedBase, written.Base);
        // Nothing waits any more.
        QVERIFY(!outbox.Retry(dir.filePath("archive")).Written);
        QCOMPARE(handed, 1);
    }
};

TARVIK_TEST(StationUnitTest)
#include "StationUnitTest.moc"
