// The plan executor with a stand of its own making: the steps reach the routines in order with
// their fields, the plan stops at the first step that cannot go on and names it and the reason,
// sends nothing after it, can be stopped between steps, and judges PWR_OK and the live readings
// against the limits profile.

#include <QTest>
#include <map>
#include <memory>

#include "TestRegistry.h"
#include "station/PlanExecutor.h"

namespace {

// Run steps (those StepRun accepts) get the same seven fields and a 60 s timeout, so every Start
// call in the tests ends in "300,1200,1500,2,0,200,50"; a live check gets loads of 5 on channel 1
// and 10 on channel 4, which appear as "SetLoad 1 5" and "SetLoad 4 10".
TPlanStep Step(TStepKind kind, int number)
{
    TPlanStep s;
    s.Kind = kind;
    s.Number = number;
    if (StepRun(kind)) {
        s.Fields = {"300", "1200", "1500", "2", "0", "200", "50"};
        s.TimeoutSeconds = 60;
    }
    if (kind == TStepKind::LiveCheck)
        s.Loads = {{1, 5}, {4, 10}};
    return s;
}

// Steps are numbered from 1 in the order given, so the third kind listed becomes step 3, as the
// messages and FailedStep expect.
TTestPlan Plan(std::initializer_list<TStepKind> kinds)
{
    TTestPlan plan;
    plan.Name = "test";
    int n = 0;
    for (TStepKind k : kinds)
        plan.Steps.push_back(Step(k, ++n));
    return plan;
}

// Gives the run names used in the logged Start and Stop calls; a value outside the four cases
// yields an empty name.
const char* RunName(TRunKind run)
{
    switch (run) {
    case TRunKind::CrossLoad: return "crossload";
    case TRunKind::Noise: return "noise";
    case TRunKind::Efficiency: return "efficiency";
    case TRunKind::Standby: return "standby";
    }
    return "";
}

// A stand that answers as told. Its clock moves 100 ms each time it is read, so waits and
// timeouts pass without real time passing.
struct TFakeStand {
    // Every command the executor sends is logged here in order; the tests compare the whole list
    // or its last entry.
    QStringList Calls;
    int64_t Clock = 0;
    bool Line = true;
    // Reported PWR_OK delay in ms; reset() makes it never reported.
    std::optional<int> PwrOk = 230;
    // Any non-empty text refuses the start and is handed back as the reason.
    QString RefuseStart;          // a reason: every start is refused
    bool RunsEnd = true;          // a started run ends 1 s later
    int64_t DropLineAt = -1;      // the line goes at this clock time
    // Count of ends seen per run kind; RunEnds returns this count, not a flag.
    std::map<TRunKind, int> Ends;
    // Clock time at which a started run ends; it is erased once the end is counted, so each start
    // ends only once.
    std::map<TRunKind, int64_t> EndAt;
    // Indexed by channel 1 to 12; index 0 is unused.
    std::array<std::optional<double>, 13> Readings{};

    TStationRoutines Routines()
    {
        TStationRoutines r;
        // Each read advances the clock, and once it reaches DropLineAt the line stays down for
        // good, so a loss shows up from within the executor's own waits.
        r.Now = [this] {
            Clock += 100;
            if (DropLineAt >= 0 && Clock >= DropLineAt)
                Line = false;
            return Clock;
        };
        r.LineUp = [this] { return Line; };
        r.PowerOn = [this](QString*) { Calls << "PowerOn"; return true; };
        r.PowerOff = [this](QString*) { Calls << "PowerOff"; return true; };
        r.PwrOkOnMs = [this] { return PwrOk; };
        r.SetLoad = [this](int channel, int amps, QString*) {
            Calls << QString("SetLoad %1 %2").arg(channel).arg(amps);
            return true;
        };
        r.Reading = [this](int channel) { return Readings[channel]; };
        // The call is logged before the refusal, so a refused start is still the last entry in
        // Calls.
        r.StartRun = [this](TRunKind run, const TAutoTestTexts& fields, QString* why) {
            Calls << QString("Start %1 %2").arg(RunName(run), QStringList(fields.begin(), fields.end()).join(','));
            if (!RefuseStart.isEmpty()) {
                *why = RefuseStart;
                return false;
            }
            // For a start at clock 2000 the end is due at 3000, ten reads of Now later.
            if (RunsEnd)
                EndAt[run] = Clock + 1000;
            return true;
        };
        // Ends are counted only when polled at or after EndAt, so the executor sees a run end only
        // by calling RunEnds.
        r.RunEnds = [this](TRunKind run) {
            if (EndAt.count(run) && Clock >= EndAt[run]) {
                EndAt.erase(run);
                ++Ends[run];
            }
            return Ends[run];
        };
        r.RunProgressText = [] { return QStringLiteral("KHX: 10 of 12,000 points"); };
        r.StopRun = [this](TRunKind run) { Calls << QString("Stop %1").arg(RunName(run)); };
        return r;
    }
};

// Held on the heap so that the raw pointer captured by the callbacks keeps pointing at it after
// Execute returns the unique_ptr.
struct TRun {
    std::unique_ptr<TPlanExecutor> Executor;
    std::optional<TPlanResult> Result;
    std::vector<TPlanProgress> Progress;
};

// Sets channels 1 to 12 to values that all pass against a default TLimitsProfile, as
// AllStepsInOrder checks; index 0 of the table is skipped.
void Nominal(TFakeStand& stand)
{
    const double volts[13] = {0, 3.3, 5.0, 5.0, 12, 12, 12, 12, 12, 12, 12, 12, -12};
    for (int c = 1; c <= 12; ++c)
        stand.Readings[c] = volts[c];
}

} // namespace

// Needed so these types can be columns of the QTest data tables below.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(TVerdict)

class PlanExecutorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TRun> Execute(const TTestPlan& plan, TFakeStand& stand,
                                  std::function<void(TPlanExecutor&, const TPlanProgress&)> onProgress = {})
    {
        // Built before the executor so the callbacks can capture its address.
        auto run = std::make_unique<TRun>();
        run->Executor = std::make_unique<TPlanExecutor>(plan, stand.Routines(), TLimitsProfile());
        // A 1 ms tick lets the timer-driven steps run quickly; the fake clock, not real time,
        // decides waits and timeouts.
        run->Executor->SetTickMs(1);
        TRun* r = run.get();
        // Progress is stored before the test's hook runs, so a hook that stops the executor still
        // leaves that report recorded.
        run->Executor->OnProgress = [r, onProgress](const TPlanProgress& p) {
            r->Progress.push_back(p);
            if (onProgress)
                onProgress(*r->Executor, p);
        };
        run->Executor->OnFinished = [r](const TPlanResult& result) { r->Result = result; };
        run->Executor->Start();
        // QTRY_VERIFY_WITH_TIMEOUT spins the event loop so the executor's ticks run; it returns
        // with no value on failure, which the lambda allows inside a function that returns a
        // pointer. Up to 30 s of real time is allowed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(r->Result.has_value(), 30000); }();
        return run;
    }

private slots:
    // A full plan with every step kind finishes, and the live check's loads are applied and then
    // set back to 0 in the same channel order before the first run starts.
    void AllStepsInOrder()
    {
        TFakeStand stand;
        Nominal(stand);
        const TTestPlan plan = Plan({TStepKind::PowerOn, TStepKind::LiveCheck, TStepKind::CrossLoad, TStepKind::Noise,
                                     TStepKind::Efficiency, TStepKind::Standby, TStepKind::PowerOff});
        const auto run = Execute(plan, stand);
        QCOMPARE(run->Result->End, TPlanEnd::Completed);
        QCOMPARE(run->Result->StepsDone, 7);
        QCOMPARE(run->Result->FailedStep, 0);
        QCOMPARE(stand.Calls, (QStringList{
                                  "PowerOn", "SetLoad 1 5", "SetLoad 4 10", "SetLoad 1 0", "SetLoad 4 0",
                                  "Start crossload 300,1200,1500,2,0,200,50", "Start noise 300,1200,1500,2,0,200,50",
                                  "Start efficiency 300,1200,1500,2,0,200,50", "Start standby 300,1200,1500,2,0,200,50",
                                  "PowerOff"}));
        // PWR_OK and the twelve rails of the live check, every one passing.
        QCOMPARE(run->Result->Items.size(), size_t(13));
        // The PWR_OK item comes first and carries the step number it was measured at; the twelve
        // rail items follow.
        QCOMPARE(run->Result->Items[0].Name, QString("PWR_OK delay at step 1"));
        QCOMPARE(run->Result->Items[0].Value, std::optional<double>(230));
        for (const TJudgedItem& item : run->Result->Items)
            QVERIFY2(item.Verdict == TVerdict::Pass, qPrintable(item.Name));
    }

    // Progress reports always give the plan's step count and a time left that never grows; during
    // the run step that time lies within its 60 s timeout.
    void Progress()
    {
        TFakeStand stand;
        Nominal(stand);
        const auto run = Execute(Plan({TStepKind::PowerOn, TStepKind::CrossLoad, TStepKind::PowerOff}), stand);
        QVERIFY(!run->Progress.empty());
        bool sawRun = false;
        int64_t lastLeft = std::numeric_limits<int64_t>::max();
        for (const TPlanProgress& p : run->Progress) {
            QCOMPARE(p.StepCount, 3);
            QVERIFY(p.LeftMs <= lastLeft);
            lastLeft = p.LeftMs;
            if (p.Step == 2) {
                sawRun = true;
                QCOMPARE(p.Text, QString("Step 2 of 3: crossload"));
                QCOMPARE(p.RunText, QString("KHX: 10 of 12,000 points"));
                QVERIFY(p.LeftMs <= 60000);
                QVERIFY(p.LeftMs > 0);
            }
        }
        QVERIFY(sawRun);
        // The last step is told too, though it waits for nothing.
        QCOMPARE(run->Progress.back().Text, QString("Step 3 of 3: power_off"));
        QCOMPARE(run->Progress.back().LeftMs, int64_t(0));
    }

    // Each row names a fault set up on the stand, the step expected to fail, the full message and
    // the last command expected to be sent.
    void StopsAtStepThatCannotGoOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failedStep");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastCall");

        // With the line down nothing is sent at all, so the last call is the empty string that
        // QStringList::value returns for index -1.
        QTest::newRow("no line at the start") << "no line" << 1
                                              << "Step 1 of 4 (power_on): the line to the stand is not open" << "";
        // PowerOn is sent but no delay is ever reported; the 5 s wait passes on the fake clock
        // after about 50 reads.
        QTest::newRow("no PWR_OK") << "no pwr_ok" << 1 << "Step 1 of 4 (power_on): PWR_OK was not reported within 5 s"
                                   << "PowerOn";
        QTest::newRow("start refused") << "refuse" << 3
                                       << "Step 3 of 4 (crossload): the start was refused: Incorrect values!"
                                       << "Start crossload 300,1200,1500,2,0,200,50";
        // After 60 s without an end the executor stops the run, so Stop is the last command.
        QTest::newRow("run never ends") << "no end" << 3 << "Step 3 of 4 (crossload): the run did not end within 60 s"
                                        << "Stop crossload";
        // The line goes at clock 30000, before the 60 s timeout, so the loss is reported and no
        // Stop is sent.
        QTest::newRow("line lost in the run") << "drop" << 3 << "Step 3 of 4 (crossload): the line to the stand was lost"
                                              << "Start crossload 300,1200,1500,2,0,200,50";
    }
    void StopsAtStepThatCannotGoOn()
    {
        QFETCH(QString, fault);
        QFETCH(int, failedStep);
        QFETCH(QString, message);
        QFETCH(QString, lastCall);
        TFakeStand stand;
        Nominal(stand);
        if (fault == "no line")
            stand.Line = false;
        if (fault == "no pwr_ok")
            stand.PwrOk.reset();
        if (fault == "refuse")
            stand.RefuseStart = "Incorrect values!";
        if (fault == "no end")
            stand.RunsEnd = false;
        if (fault == "drop") {
            stand.RunsEnd = false;
            stand.DropLineAt = 30000;
        }
        const auto run =
            Execute(Plan({TStepKind::PowerOn, TStepKind::LiveCheck, TStepKind::CrossLoad, TStepKind::PowerOff}), stand);
        QCOMPARE(run->Result->End, TPlanEnd::Failed);
        QCOMPARE(run->Result->FailedStep, failedStep);
        // Every step before the failing one counts as done, so a failure at step 3 leaves 2.
        QCOMPARE(run->Result->StepsDone, failedStep - 1);
        QCOMPARE(run->Result->Message, message);
        // Nothing is sent after the step that could not go on.
        QCOMPARE(stand.Calls.value(stand.Calls.size() - 1), lastCall);
        QVERIFY(!run->Executor->Running());
    }

    // Stop asked for while step 2 reports progress lets the crossload run end on its own, then
    // ends the plan before step 3; PowerOff is never sent.
    void StoppedBetweenSteps()
    {
        TFakeStand stand;
        Nominal(stand);
        const auto run = Execute(Plan({TStepKind::PowerOn, TStepKind::CrossLoad, TStepKind::Noise, TStepKind::PowerOff}),
                                 stand, [](TPlanExecutor& e, const TPlanProgress& p) {
                                     if (p.Step == 2)
                                         e.Stop();
                                 });
        QCOMPARE(run->Result->End, TPlanEnd::Stopped);
        QCOMPARE(run->Result->Message, QString("Stopped before step 3 of 4"));
        // The run under way was let finish; the next one never started.
        QCOMPARE(run->Result->StepsDone, 2);
        QCOMPARE(stand.Calls, (QStringList{"PowerOn", "Start crossload 300,1200,1500,2,0,200,50"}));
    }

    // Stopped at once (a runner's Ctrl+C): the run under way is stopped as its Stop button
    // does, a live check's loads are taken off, and nothing after it starts.
    void StoppedAtOnce_data()
    {
        // Step kinds are carried as ints and cast back to TStepKind when the plan is built.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("atStep");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stepsDone");
        const QString fields = "300,1200,1500,2,0,200,50";
        QTest::newRow("in a run") << QList<int>{int(TStepKind::PowerOn), int(TStepKind::CrossLoad), int(TStepKind::Noise),
                                                int(TStepKind::PowerOff)}
                                  << 2 << QStringList{"PowerOn", "Start crossload " + fields, "Stop crossload"}
                                  << "Step 2 of 4 (crossload): stopped by SIGTERM" << 1;
        // Stopped during the live check, the loads set on channels 1 and 4 are still set back to
        // 0, and nothing after is started.
        QTest::newRow("in a live check") << QList<int>{int(TStepKind::PowerOn), int(TStepKind::LiveCheck), int(TStepKind::PowerOff)}
                                         << 2
                                         << QStringList{"PowerOn", "SetLoad 1 5", "SetLoad 4 10", "SetLoad 1 0", "SetLoad 4 0"}
                                         << "Step 2 of 3 (live_check): stopped by SIGTERM" << 1;
        // Stopped while switching on, only PowerOn has gone out and no step counts as done.
        QTest::newRow("switching on") << QList<int>{int(TStepKind::PowerOn), int(TStepKind::PowerOff)} << 1
                                      << QStringList{"PowerOn"} << "Step 1 of 2 (power_on): stopped by SIGTERM" << 0;
    }
    void StoppedAtOnce()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, atStep);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        QFETCH(int, stepsDone);
        TFakeStand stand;
        Nominal(stand);
        TTestPlan plan;
        for (int k : kinds)
            plan.Steps.push_back(Step(TStepKind(k), int(plan.Steps.size()) + 1));
        // StopNow's reason text ends up after the step name in the result message.
        const auto run = Execute(plan, stand, [atStep](TPlanExecutor& e, const TPlanProgress& p) {
            if (p.Step == atStep)
                e.StopNow("stopped by SIGTERM");
        });
        QCOMPARE(run->Result->End, TPlanEnd::Stopped);
        QCOMPARE(run->Result->Message, message);
        QCOMPARE(run->Result->StepsDone, stepsDone);
        QCOMPARE(stand.Calls, calls);
        QVERIFY(!run->Executor->Running());
    }

    // Each row sets one channel's reading and its presence in the profile; every other channel
    // reads nothing.
    void LiveReadings_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<std::optional<double>>("volts");
        QTest::addColumn<int>("presence");
        QTest::addColumn<TVerdict>("verdict");

        const int present = int(TRailPresence::Present), optional = int(TRailPresence::Optional),
                  absent = int(TRailPresence::Absent);
        QTest::newRow("+3.3V nominal") << 1 << std::optional<double>(3.3) << present << TVerdict::Pass;
        // 12 V plus 5 % is 12.6, which still passes, while 12.61 fails, so the bound is inclusive.
        QTest::newRow("+12V1 at +5 %") << 4 << std::optional<double>(12.6) << present << TVerdict::Pass;
        QTest::newRow("+12V1 above +5 %") << 4 << std::optional<double>(12.61) << present << TVerdict::Fail;
        QTest::newRow("+5V low") << 2 << std::optional<double>(4.7) << present << TVerdict::Fail;
        QTest::newRow("-12V nominal") << 12 << std::optional<double>(-12.0) << present << TVerdict::Pass;
        QTest::newRow("-12V too far") << 12 << std::optional<double>(-13.3) << present << TVerdict::Fail;
        QTest::newRow("present, no reading") << 5 << std::optional<double>() << present << TVerdict::Fail;
        // An optional rail reading 0 is neither passed nor failed but marked not measured.
        QTest::newRow("optional at zero") << 5 << std::optional<double>(0) << optional << TVerdict::NotMeasured;
        // An absent rail is marked not present even with a good reading.
        QTest::newRow("absent") << 11 << std::optional<double>(12) << absent << TVerdict::NotPresent;
    }
    void LiveReadings()
    {
        QFETCH(int, channel);
        QFETCH(std::optional<double>, volts);
        QFETCH(int, presence);
        QFETCH(TVerdict, verdict);
        TLimitsProfile profile;
        // Profile rails are indexed from 0, channels from 1, so channel 4 is Rails[3].
        profile.Rails[channel - 1].Presence = TRailPresence(presence);
        // All twelve rails are judged even though only one has a reading; the 2 is the step number
        // put into each name.
        const auto items =
            JudgeLiveReadings(profile, 2, [&](int c) { return c == channel ? volts : std::optional<double>(); });
        QCOMPARE(items.size(), size_t(12));
        QCOMPARE(items[channel - 1].Name, profile.Rails[channel - 1].Name + " deviation at step 2");
        QCOMPARE(items[channel - 1].Verdict, verdict);
    }

    // Rows put the accepted PWR_OK delay at 100 ms upward: 100 passes, 99 fails, and 501 fails as
    // too late.
    void PwrOkJudged_data()
    {
        QTest::addColumn<std::optional<int>>("ms");
        QTest::addColumn<TVerdict>("verdict");
        QTest::newRow("within") << std::optional<int>(300) << TVerdict::Pass;
        QTest::newRow("at the lower limit") << std::optional<int>(100) << TVerdict::Pass;
        QTest::newRow("too soon") << std::optional<int>(99) << TVerdict::Fail;
        QTest::newRow("too late") << std::optional<int>(501) << TVerdict::Fail;
        QTest::newRow("never") << std::optional<int>() << TVerdict::Fail;
    }
    void PwrOkJudged()
    {
        QFETCH(std::optional<int>, ms);
        QFETCH(TVerdict, verdict);
        QCOMPARE(JudgePwrOk(TLimitsProfile(), 1, ms).Verdict, verdict);
    }
};

TARVIK_TEST(PlanExecutorTest)
#include "PlanExecutorTest.moc"
