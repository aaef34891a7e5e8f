// A test plan run against the simulated stand over a pseudo-terminal through the main window's
// own routines: the frames on the wire are the ones the buttons send, in the plan's order, and
// a line lost in the middle of a run stops the plan at that step with the reason.

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <optional>

#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/ProgramState.h"
#include "station/PlanExecutor.h"
#include "ui/MainForm.h"
#include "ui/StationRoutines.h"

namespace {
TTestPlan LinePlan()
{
    TTestPlan plan;
    TPlanStep on;
    on.Kind = TStepKind::PowerOn;
    on.Number = 1;
    TPlanStep live;
    live.Kind = TStepKind::LiveCheck;
    live.Number = 2;
    live.Loads = {{4, 2}};
    live.SettleSeconds = 0.5;
    TPlanStep standby;
    standby.Kind = TStepKind::Standby;
    standby.Number = 3;
    standby.Fields = {"", "", "", "", "", "20", "15"};
    standby.TimeoutSeconds = 120;
    TPlanStep off;
    off.Kind = TStepKind::PowerOff;
    off.Number = 4;
    plan.Steps = {on, live, standby, off};
    return plan;
}
} // namespace

class StationPlanEndToEndTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

    TMForm& Connect(QProcess& simulator, const QStringList& options)
    {
        simulator.start(TARVIK_STAND_SIM, QStringList{"--baud", "100000", "--link", Fixture->Path("dev/COM1")} + options);
        if (!simulator.waitForStarted(5000) || !simulator.waitForReadyRead(5000))
            qFatal("the simulator did not start");
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QTest::qWaitFor([] { return StandIdentified; }, 5000);
        return form;
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    void PlanSendsTheButtonsFrames()
    {
        QProcess simulator;
        TMForm& form = Connect(simulator, {"--pwrok-ms", "200"});
        QVERIFY(StandIdentified);
        TPlanExecutor executor(LinePlan(), MainWindowStationRoutines(form), TLimitsProfile());
        std::optional<TPlanResult> result;
        executor.OnFinished = [&](const TPlanResult& r) { result = r; };
        executor.Start();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 180000);
        QVERIFY2(result->End == TPlanEnd::Completed, qPrintable(result->Message));
        QCOMPARE(result->StepsDone, 4);
        QCOMPARE(result->Items.front().Name, QString("PWR_OK delay at step 1"));
        QCOMPARE(result->Items.front().Value, std::optional<double>(200));

        // The live check judged the simulator's readings.
        const auto rail = std::find_if(result->Items.begin(), result->Items.end(),
                                       [](const TJudgedItem& i) { return i.Name == "+12V1 deviation at step 2"; });
        QVERIFY(rail != result->Items.end());
        QVERIFY(rail->Value.has_value());
        QCOMPARE(rail->Verdict, TVerdict::Pass);

        const QString memo = form.DebugMemo->toPlainText();
        int at = 0;
        // The stand's answers to the power on, the +5Vstb run's start and end, the power off.
        for (const QString frame : {"Executed: !TN;200;#", "Executed: !S;0;", "Executed: !STE;#", "Executed: !TF;"}) {
            const int next = memo.indexOf(frame, at);
            QVERIFY2(next >= 0, qPrintable(frame));
            at = next;
        }
    }

    void LineLostInARunStopsThePlan()
    {
        QProcess simulator;
        TMForm& form = Connect(simulator, {"--pwrok-ms", "200"});
        QVERIFY(StandIdentified);
        TPlanExecutor executor(LinePlan(), MainWindowStationRoutines(form), TLimitsProfile());
        std::optional<TPlanResult> result;
        executor.OnProgress = [&](const TPlanProgress& p) {
            if (p.Step == 3 && simulator.state() == QProcess::Running)
                simulator.kill();
        };
        executor.OnFinished = [&](const TPlanResult& r) { result = r; };
        executor.Start();
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);
        QCOMPARE(result->End, TPlanEnd::Failed);
        QCOMPARE(result->FailedStep, 3);
        QCOMPARE(result->Message, QString("Step 3 of 4 (standby): the line to the stand was lost"));
        QVERIFY(!form.DebugMemo->toPlainText().contains("!PF;#"));
        Fixture->Dialogs.TakeAll();  // the lost line's own message
    }
};

TARVIK_TEST(StationPlanEndToEndTest)
#include "StationPlanEndToEndTest.moc"
