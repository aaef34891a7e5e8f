// tarvik-run end to end, as a line controller runs it: the program (a copy of it in a folder of
// its own, so its settings, archive and database lie there) against the simulated stand on a
// pseudo-terminal. A good unit passes with its four archive files and its database record; a
// unit with a rail off its voltage fails; a line dropped in the middle of a run keeps what came;
// SIGTERM in the middle of a run switches the unit off.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "SimulatedProduct.h"
#include "ResultFileBytes.h"
#include "TestRegistry.h"
#include "config/Calibration.h"
#include "config/SettingsFile.h"
#include "link/CommandSet.h"

namespace {

struct TRunResult {
    int ExitCode = -1;
    QByteArray Stdout;
    QString Stderr;
};

TRunResult Finish(QProcess& tool, int ms = 600000)
{
    if (!tool.waitForFinished(ms)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
            QString::fromUtf8(tool.readAllStandardError())};
}

// Every kind of step, with fields small enough for a short test.
const QByteArray LinePlan = "[Plan]\r\nName=Short line check\r\n"
                            "[Step1]\r\nKind=power_on\r\nWait=5\r\n"
                            "[Step2]\r\nKind=live_check\r\nLoads=+3.3V:2, +12V1:2\r\nSettle=0.5\r\n"
                            "[Step3]\r\nKind=crossload\r\nl_max_power=100\r\nh_max_power=400\r\nt_max_power=500\r\n"
                            "rails_12V=2\r\npsu_type=0\r\nTimeout=600\r\n"
                            "[Step4]\r\nKind=noise\r\nl_max_power=100\r\nh_max_power=400\r\nt_max_power=500\r\n"
                            "rails_12V=2\r\npsu_type=0\r\nTimeout=600\r\n"
                            "[Step5]\r\nKind=efficiency\r\nsteps=20\r\nt_max_power=500\r\nh_max_power=400\r\n"
                            "l_max_power=100\r\npsu_type=0\r\nTimeout=600\r\n"
                            "[Step6]\r\nKind=standby\r\npower_5vstb=15\r\nsteps=20\r\nTimeout=600\r\n"
                            "[Step7]\r\nKind=power_off\r\n";

const QByteArray Settings = "[General]\r\nEFC_PFC_Test=1\r\n[Connection]\r\nPort=1\r\n[Station]\r\nStation=Line 3\r\n"
                            "[PSU]\r\nVendor=Sim\r\nModel=SIM-500\r\nLimitsProfile=Simulated line product\r\n";

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class RunEndToEndTest : public QObject {
    Q_OBJECT
    std::optional<QTemporaryDir> Dir;
    QProcess Simulator;

    QString Path(const QString& name) const { return Dir->filePath(name); }
    QString Program() const { return Path("tarvik-run"); }

    // The simulated stand as COM1 of the program's folder, recording what it is sent.
    bool StartStand(const QStringList& options)
    {
        Simulator.start(TARVIK_STAND_SIM, QStringList{"--seed", "23", "--pwrok-ms", "200", "--link", Path("dev/COM1"), "--record",
                                                      Path("sent.txt")} + options);
        return Simulator.waitForStarted(10000) && Simulator.waitForReadyRead(10000);
    }

    QStringList UnitArguments(const QString& serial) const
    {
        return {"--port", "1", "--plan", "short", "--serial", serial,
                "--operator", "anna", "--json", Path(serial + ".json")};
    }

    QStringList Archive() const
    {
        return QDir(Path("archive")).entryList(QDir::Files, QDir::Name);
    }

    // The units the program's results database holds: "serial verdict operator" each.
    QStringList Recorded()
    {
        QStringList units;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "run-e2e");
            db.setDatabaseName(Path("results.db"));
            if (db.open()) {
                QSqlQuery q("SELECT serial, verdict, operator FROM units ORDER BY id", db);
                while (q.next())
                    units << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
            }
        }
        QSqlDatabase::removeDatabase("run-e2e");
        return units;
    }

private slots:
    void init()
    {
        Dir.emplace();
        QVERIFY(Dir->isValid());
        // A copy of the program: beside it lie its settings, dev/COM1, archive/ and results.db.
        QVERIFY(::link(TARVIK_RUN, QFile::encodeName(Program()).constData()) == 0 || QFile::copy(TARVIK_RUN, Program()));
        QVERIFY(WriteFile(Path("settings.ini"), Settings));
        QVERIFY(WriteFile(Path("limits/Simulated line product.ini"), SimulatedProductLimits("crossload,noise,efficiency")));
        QVERIFY(WriteFile(Path("plans/short.ini"), LinePlan));
    }
    void cleanup()
    {
        Simulator.terminate();
        Simulator.waitForFinished(10000);
        Dir.reset();
    }

    void AGoodUnitPassesWithItsArchiveAndRecord()
    {
        QVERIFY(StartStand({"--unpaced"}));
        QProcess tool;
        tool.start(Program(), UnitArguments("PSU-0001"));
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 0, qPrintable(QString::number(run.ExitCode) + '\n' + run.Stderr));
        QVERIFY2(run.Stderr.endsWith(".pdf\n") && run.Stderr.contains("tarvik-run: unit PSU-0001: PASS, archived as "),
                 qPrintable(run.Stderr));
        const QStringList files = Archive();
        QCOMPARE(files.size(), 4);
        for (const char* ending : {".dat", ".json", ".judgement.json", ".pdf"})
            QVERIFY2(files.filter(QRegularExpression(QString("^PSU-0001_\\d{8}-\\d{6}") + QRegularExpression::escape(ending) + "$")).size() == 1,
                     qPrintable(files.join(' ')));
        QCOMPARE(QFileInfo(Path("archive/" + files.filter(".dat").first())).size(), qint64(1323754));
        // --json holds the same judgement as the archive.
        const QByteArray json = ReadAll(Path("PSU-0001.json"));
        QCOMPARE(json, ReadAll(Path("archive/" + files.filter(".judgement.json").first())));
        QCOMPARE(QJsonDocument::fromJson(json).object().value("outcome").toString(), QString("PASS"));
        QCOMPARE(Recorded(), QStringList{"PSU-0001 PASS anna"});
    }

    void AUnitWithARailOffItsVoltageFails()
    {
        QVERIFY(StartStand({"--unpaced", "--rail-offset", "4:1.5"}));
        QProcess tool;
        tool.start(Program(), UnitArguments("PSU-0002"));
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 1, qPrintable(QString::number(run.ExitCode) + '\n' + run.Stderr));
        QVERIFY2(run.Stderr.contains("tarvik-run: FAIL: plan +12V1 deviation at step 2"), qPrintable(run.Stderr));
        QCOMPARE(QJsonDocument::fromJson(ReadAll(Path("PSU-0002.json"))).object().value("outcome").toString(), QString("FAIL"));
        QCOMPARE(Archive().size(), 4);
        QCOMPARE(Recorded(), QStringList{"PSU-0002 FAIL anna"});
    }

    // The stand hangs up in the middle of the cross-load run: exit 2, and the points that came
    // before are in the archived result file.
    void TheLineDroppedMidRunIsExitTwoAndWhatCameIsKept()
    {
        QVERIFY(StartStand({"--unpaced", "--hangup-after-frames", "6000"}));
        QProcess tool;
        tool.start(Program(), UnitArguments("PSU-0003"));
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 2, qPrintable(QString::number(run.ExitCode) + '\n' + run.Stderr));
        QVERIFY2(run.Stderr.contains("tarvik-run: the plan failed: Step 3 of 7 (crossload): the line to the stand was lost"),
                 qPrintable(run.Stderr));
        QVERIFY2(run.Stderr.contains("tarvik-run: unit PSU-0003: ABORTED, archived as "), qPrintable(run.Stderr));
        const QStringList data = Archive().filter(".dat");
        QCOMPARE(data.size(), 1);
        const QByteArray bytes = ReadAll(Path("archive/" + data.first()));
        QCOMPARE(bytes.size(), 1323754);
        // The +3.3V reading of the map's first point came before the line went.
        float volts = 0;
        std::memcpy(&volts, bytes.constData() + ResultBytes::CrossLoadOffset(1, 0), sizeof volts);
        QVERIFY2(volts > 3.0f && volts < 3.6f, qPrintable(QString::number(double(volts))));
    }

    // --live: a header naming every column, then one line per poll with as many cells, each
    // load channel with its verdict; it ends after --seconds.
    void LiveReadingsAreCsvLines()
    {
        QVERIFY(StartStand({"--unpaced"}));
        QProcess tool;
        tool.start(Program(), {"--port", "1", "--live", "--seconds", "1"});
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 0, qPrintable(QString::number(run.ExitCode) + '\n' + run.Stderr));
        const QStringList lines = QString::fromLatin1(run.Stdout).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3, run.Stdout.constData());
        const QStringList header = lines.first().split(',');
        QCOMPARE(header.first(), QString("t_s"));
        QCOMPARE(header.size(), 47);
        for (const QString& line : lines.mid(1)) {
            const QStringList cells = line.split(',');
            QCOMPARE(cells.size(), header.size());
            // The unit is off: +3.3V reads nothing and fails; +5Vstb is there and passes.
            QVERIFY2(cells[1].toDouble() < 0.5 && cells[4] == "FAIL", qPrintable(line));
            QVERIFY2(cells[9].toDouble() > 4.5 && cells[12] == "PASS", qPrintable(line));
        }
    }

    // --calibrate: the settings' 28 constants reach the stand as the dialog sends them, in its
    // order, and nothing is left half done.
    void CalibrationReachesTheStand()
    {
        QVERIFY(StartStand({"--unpaced"}));
        QProcess tool;
        tool.start(Program(), {"--port", "1", "--calibrate"});
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 0, qPrintable(QString::number(run.ExitCode) + '\n' + run.Stderr));
        QStringList expected;
        const TAppSettings defaults = DefaultAppSettings();
        for (const TCalibrationRegister& reg : CalibrationUploadOrder)
            expected << CalibrationRegisterFrame(reg.Register, CalibrationValue(defaults.CalibrationSet, reg));
        QStringList sent;
        for (const QByteArray& frame : ReadAll(Path("sent.txt")).split('#'))
            if (frame.contains("!STR;"))
                sent << QString::fromLatin1(frame.mid(frame.indexOf("!STR;"))) + '#';
        QCOMPARE(sent, expected);
    }

    // SIGTERM while the cross-load run streams: the stand receives PS_ON off, the exit code is
    // 143, and the unit is archived as not completed.
    void SigtermMidRunSwitchesTheUnitOff()
    {
        QVERIFY(StartStand({}));  // paced: the run lasts minutes
        QProcess tool;
        tool.start(Program(), UnitArguments("PSU-0004"));
        QVERIFY(tool.waitForStarted(10000));
        QByteArray seen;
        QVERIFY(QTest::qWaitFor([&] {
            seen += tool.readAllStandardError();
            return seen.contains("Step 3 of 7: crossload");
        }, 120000));
        QVERIFY(QTest::qWaitFor([&] { return ReadAll(Path("sent.txt")).contains("!ATS;"); }, 30000));
        ::kill(pid_t(tool.processId()), SIGTERM);
        const TRunResult run = Finish(tool);
        QVERIFY2(run.ExitCode == 143, qPrintable(QString::number(run.ExitCode) + '\n' + seen + run.Stderr));
        const QByteArray sent = ReadAll(Path("sent.txt"));
        QVERIFY2(sent.indexOf("!PF;#") > sent.indexOf("!ATS;"), sent.right(200).constData());
        QVERIFY2(run.Stderr.contains("tarvik-run: unit PSU-0004: ABORTED, archived as "), qPrintable(run.Stderr));
        QCOMPARE(Archive().size(), 4);
    }
};

TARVIK_TEST(RunEndToEndTest)
#include "RunEndToEndTest.moc"
