// One unit as the runner runs it, against a stand of the test's own making: the exit code of
// each way a unit can end (passed, failed, the line lost, a signal, an archive or JSON that
// could not be written), the unit switched off at the end, the end of the unit reached in every
// case, and the progress a script reads.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

#include "ProgressLines.h"
#include "TestRegistry.h"
#include "UnitRun.h"
#include "station/StationUnit.h"

namespace {

// A stand that answers at once: PWR_OK after 230 ms, nominal readings, every run ending a
// second after its start on a clock that moves 100 ms each time it is read.
struct TFakeStand {
    QStringList Calls;
    int64_t Clock = 0;
    bool Line = true;
    double Plus5 = 5.0;
    std::map<TRunKind, int> Ends;
    std::map<TRunKind, int64_t> EndAt;
    std::function<void(const QString& call)> OnCall;

    void Note(const QString& call)
    {
        Calls << call;
        if (OnCall)
            OnCall(call);
    }

    TStationRoutines Routines()
    {
        TStationRoutines r;
        r.Now = [this] { return Clock += 100; };
        r.LineUp = [this] { return Line; };
        r.PowerOn = [this](QString*) { Note("PowerOn"); return true; };
        r.PowerOff = [this](QString*) { Note("PowerOff"); return true; };
        r.PwrOkOnMs = [] { return std::optional<int>(230); };
        r.SetLoad = [this](int channel, int amps, QString*) {
            Note(QString("SetLoad %1 %2").arg(channel).arg(amps));
            return true;
        };
        r.Reading = [this](int channel) -> std::optional<double> {
            const double volts[13] = {0, 3.3, Plus5, 5.0, 12, 12, 12, 12, 12, 12, 12, 12, -12};
            return volts[channel];
        };
        r.StartRun = [this](TRunKind run, const TAutoTestTexts&, QString*) {
            Note(QString("Start %1").arg(int(run)));
            EndAt[run] = Clock + 1000;
            return true;
        };
        r.RunEnds = [this](TRunKind run) {
            if (EndAt.count(run) && Clock >= EndAt[run]) {
                EndAt.erase(run);
                ++Ends[run];
            }
            return Ends[run];
        };
        r.RunProgressText = [] { return QStringLiteral("KHX: 10 of 12,000 points"); };
        r.StopRun = [this](TRunKind run) { Note(QString("Stop %1").arg(int(run))); };
        return r;
    }
};

TTestPlan Plan()
{
    TTestPlan plan;
    plan.Name = "test";
    TPlanStep on;
    on.Kind = TStepKind::PowerOn;
    on.Number = 1;
    TPlanStep live;
    live.Kind = TStepKind::LiveCheck;
    live.Number = 2;
    live.Loads = {{1, 5}};
    TPlanStep run;
    run.Kind = TStepKind::CrossLoad;
    run.Number = 3;
    run.Fields = {"300", "1200", "1500", "2", "0", "", ""};
    run.TimeoutSeconds = 60;
    TPlanStep off;
    off.Kind = TStepKind::PowerOff;
    off.Number = 4;
    plan.Steps = {on, live, run, off};
    return plan;
}

struct TOutcomeOfRun {
    int Code = -1;
    std::optional<TPlanResult> Plan;  // what the end of the unit was given
    QString Lines;                    // the progress printed
};

} // namespace

class UnitRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Runs the plan on `stand`; the end of the unit judges the plan's checks (the runs'
    // judgement passes) and writes its archive when `archived`.
    TOutcomeOfRun RunUnit(TFakeStand& stand, bool archived, const QString& json = {},
                          std::function<void(TUnitRunner&)> onCall = {},
                          TProgressFormat format = TProgressFormat::Text)
    {
        TOutcomeOfRun out;
        FILE* lines = std::tmpfile();
        {
            TProgressLines progress(format, false, lines);
            TUnitRunSetup setup;
            setup.Plan = Plan();
            setup.Serial = "SN7";
            setup.Json = json;
            setup.FinishUnit = [&out, archived](const TPlanResult& plan) {
                out.Plan = plan;
                TJudgement runs;
                runs.Outcome = TOutcome::Pass;
                TUnitEndOutcome end;
                end.Judgement = JudgeStationUnit(runs, plan);
                end.Archive.Written = archived;
                if (archived)
                    end.Archive.Files = {"SN7_20261213-080000.dat"};
                else
                    end.Archive.Error = "the archive folder is full";
                return end;
            };
            TUnitRunner runner(setup, stand.Routines(), progress);
            runner.SetTickMs(1);
            if (onCall)
                onCall(runner);
            out.Code = runner.Run();
        }
        std::rewind(lines);
        QFile read;
        if (read.open(lines, QIODevice::ReadOnly))
            out.Lines = QString::fromUtf8(read.readAll());
        std::fclose(lines);
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(Dir.isValid()); }

    void EachEndHasItsExitCode_data()
    {
        QTest::addColumn<double>("plus5");
        QTest::addColumn<bool>("lineLost");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("unitLine");
        QTest::newRow("passes") << 5.0 << false << true << 0 << "unit SN7: PASS, archived as SN7_20261213-080000.dat";
        QTest::newRow("fails") << 4.0 << false << true << 1 << "unit SN7: FAIL, archived as SN7_20261213-080000.dat";
        QTest::newRow("line lost") << 5.0 << true << true << 2 << "unit SN7: ABORTED, archived as SN7_20261213-080000.dat";
        QTest::newRow("passes, not archived") << 5.0 << false << false << 3 << "unit SN7: PASS, nothing archived";
        QTest::newRow("fails, not archived") << 4.0 << false << false << 1 << "unit SN7: FAIL, nothing archived";
        QTest::newRow("line lost, not archived") << 5.0 << true << false << 2 << "unit SN7: ABORTED, nothing archived";
    }
    void EachEndHasItsExitCode()
    {
        QFETCH(double, plus5);
        QFETCH(bool, lineLost);
        QFETCH(bool, archived);
        QFETCH(int, code);
        QFETCH(QString, unitLine);
        TFakeStand stand;
        stand.Plus5 = plus5;
        // The line goes as the cross-load run starts.
        if (lineLost)
            stand.OnCall = [&stand](const QString& call) {
                if (call == QString("Start %1").arg(int(TRunKind::CrossLoad)))
                    stand.Line = false;
            };
        const TOutcomeOfRun run = RunUnit(stand, archived);
        QCOMPARE(run.Code, code);
        // The end of the unit is reached however the plan ended: what was received is kept.
        QVERIFY(run.Plan.has_value());
        QVERIFY2(run.Lines.contains("tarvik-run: " + unitLine + "\n"), qPrintable(run.Lines));
        if (!archived)
            QVERIFY2(run.Lines.contains("tarvik-run: the unit's archive was not written: the archive folder is full\n"),
                     qPrintable(run.Lines));
        if (lineLost) {
            QCOMPARE(run.Plan->End, TPlanEnd::Failed);
            QVERIFY2(run.Lines.contains("tarvik-run: the plan failed: Step 3 of 4 (crossload): the line to the stand was lost\n"),
                     qPrintable(run.Lines));
            // Nothing can be sent on a line that is gone.
            QVERIFY(!stand.Calls.contains("PowerOff"));
        } else {
            QCOMPARE(run.Plan->End, TPlanEnd::Completed);
        }
    }

    // A signal in the middle of a run: the run is stopped, the unit switched off, the unit
    // still judged and archived, and the exit code is the signal's.
    void ASignalStopsTheRunAndSwitchesTheUnitOff_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "SIGTERM";
        QTest::newRow("Ctrl+C") << int(SIGINT) << 130 << "Ctrl+C";
    }
    void ASignalStopsTheRunAndSwitchesTheUnitOff()
    {
        QFETCH(int, signal);
        QFETCH(int, code);
        QFETCH(QString, name);
        TFakeStand stand;
        TUnitRunner* runner = nullptr;
        stand.OnCall = [&](const QString& call) {
            if (call == QString("Start %1").arg(int(TRunKind::CrossLoad)))
                QTimer::singleShot(0, [&] { runner->Stop(signal); });
        };
        const TOutcomeOfRun run = RunUnit(stand, true, {}, [&](TUnitRunner& r) { runner = &r; });
        QCOMPARE(run.Code, code);
        const QString start = QString("Start %1").arg(int(TRunKind::CrossLoad));
        const QString stop = QString("Stop %1").arg(int(TRunKind::CrossLoad));
        QCOMPARE(stand.Calls.mid(stand.Calls.indexOf(start)), (QStringList{start, stop, "PowerOff"}));
        QVERIFY(run.Plan.has_value());
        QCOMPARE(run.Plan->End, TPlanEnd::Stopped);
        QCOMPARE(run.Plan->Message, "Step 3 of 4 (crossload): stopped by " + name);
        QVERIFY2(run.Lines.contains("tarvik-run: unit SN7: ABORTED, archived as SN7_20261213-080000.dat\n"), qPrintable(run.Lines));
    }

    // The JSON judgement: written whole where asked; a place it cannot go makes a passing unit 3.
    void TheJudgementIsWrittenWhereAsked()
    {
        TFakeStand stand;
        const QString path = Dir.filePath("judgement.json");
        const TOutcomeOfRun run = RunUnit(stand, true, path);
        QCOMPARE(run.Code, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject judgement = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(judgement.value("outcome").toString(), QString("PASS"));

        TFakeStand again;
        const TOutcomeOfRun refused = RunUnit(again, true, Dir.filePath("no-such-folder/judgement.json"));
        QCOMPARE(refused.Code, 3);
        QVERIFY2(refused.Lines.contains("tarvik-run: cannot write " + Dir.filePath("no-such-folder/judgement.json")),
                 qPrintable(refused.Lines));
    }

    // --progress json: one object per line, each with its event; the step, the items with
    // their verdicts and the unit's end among them.
    void JsonProgressIsOneObjectPerLine()
    {
        TFakeStand stand;
        stand.Plus5 = 4.0;
        const TOutcomeOfRun run = RunUnit(stand, true, {}, {}, TProgressFormat::Json);
        QCOMPARE(run.Code, 1);
        QStringList events;
        QJsonObject failed, unit;
        for (const QString& line : run.Lines.split('\n', Qt::SkipEmptyParts)) {
            QJsonParseError error{};
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError && !o.isEmpty(), qPrintable(line));
            events << o.value("event").toString();
            if (o.value("event") == "item" && o.value("verdict") == "FAIL")
                failed = o;
            if (o.value("event") == "unit")
                unit = o;
        }
        QCOMPARE(events.count("step"), 4);
        QCOMPARE(failed.value("phase").toString(), QString("plan"));
        QVERIFY2(failed.value("name").toString().contains("+5V"), qPrintable(failed.value("name").toString()));
        QVERIFY(failed.value("value").isDouble());
        QCOMPARE(unit.value("outcome").toString(), QString("FAIL"));
        QCOMPARE(unit.value("exit_code").toInt(), 1);
        QCOMPARE(events.last(), QString("unit"));
    }
};

TARVIK_TEST(UnitRunTest)
#include "UnitRunTest.moc"
