// tarvik-run as a script sees it: its help, what it says and returns for a command line it
// cannot use, a plan it cannot run, a port with nothing on it, a port whose far end never
// answers, and Ctrl+C / SIGTERM while it waits for the stand.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>

#include "PtyPeer.h"
#include "TestRegistry.h"

namespace {

// Result of one run of the tool as a script sees it. ExitCode stays -1 when the process had to be
// killed or did not exit normally, so a check expecting any real exit code from 0 to 143 fails
// instead of passing on a run that never ended.
struct TRunResult {
    int ExitCode = -1;
    QByteArray Stdout;
    QString Stderr;
};

// Waits up to 120 s for the tool. On timeout it kills the process and waits again so no child is
// left behind, then returns the default result (exit -1, empty output). A crash also gives -1, but
// the captured stdout and stderr are still returned so the failure message can show them.
TRunResult Finish(QProcess& tool)
{
    if (!tool.waitForFinished(120000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput(),
            QString::fromUtf8(tool.readAllStandardError())};
}

// Starts the program named by TARVIK_RUN with the given arguments and blocks in Finish until it
// ends or is killed.
TRunResult RunTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(TARVIK_RUN, arguments);
    return Finish(tool);
}

// The shipped example plan. UnitArguments places this path at index 3, which tests overwrite when
// they need a different plan.
QString ExamplePlan() { return QStringLiteral(TARVIK_SOURCE_SHARE "/plans/example.ini"); }

// True only when the file opened and every byte was written; a short write counts as failure.
// WriteOnly truncates a file that already exists, so rows that reuse a path replace its contents.
bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// The tests share one temporary folder. initTestCase writes the settings file there, and each
// unit-run test points --settings and --archive into it.
class RunToolTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString Settings() const { return Dir.filePath("settings.ini"); }
    QString Archive() const { return Dir.filePath("archive"); }
    // The arguments of a unit's run on `device`, with the test's own settings and archive.
    QStringList UnitArguments(const QString& device) const
    {
        // Tests edit this list by position: index 3 is the plan path and index 9 the archive
        // folder. Reordering the options would make those tests replace the wrong value.
        return {"--stand", device, "--plan", ExamplePlan(), "--serial", "SN1", "--settings", Settings(),
                "--archive", Archive()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // Every unit-run test passes this file with --settings. Qt runs initTestCase before the
        // first test, so the file exists before any of them uses it.
        QVERIFY(WriteText(Settings(), "[Connection]\nSpeed=115200\n"));
    }

    void HelpNamesEveryOptionAndExitCode_data()
    {
        QTest::addColumn<QString>("text");
        // One data row per option synopsis as the help text prints it, so a failing row names the
        // missing option.
        for (const char* option : {"--stand DEVICE", "--port N", "--plan PLAN", "--serial SN", "--operator NAME",
                                   "--archive DIR", "--json FILE|-", "--settings FILE", "--quiet", "--progress text",
                                   "--progress json", "--live", "--seconds N", "--calibrate", "--version"})
            QTest::newRow(option) << QString(option);
        // The codes are matched with their padding so that a short code cannot match inside a
        // longer one; for example "  0 " does not match the 0 at the end of "130 ".
        for (const char* code : {"  0 ", "  1 ", "  2 ", "  3 ", "  130 ", "143 "})
            QTest::newRow(code) << QString(code);
    }
    void HelpNamesEveryOptionAndExitCode()
    {
        QFETCH(QString, text);
        const TRunResult run = RunTool({"--help"});
        QCOMPARE(run.ExitCode, 0);
        // Each row runs --help again. On failure the whole of stdout is printed so the missing
        // text can be seen in context.
        QVERIFY2(QString::fromUtf8(run.Stdout).contains(text), qPrintable(run.Stdout));
        QVERIFY2(run.Stderr.isEmpty(), qPrintable(run.Stderr));
    }

    // The runner is for machines without a desktop: the program and every library it loads
    // leave Qt's widget and chart libraries out.
    void TheRunnerLoadsNoWidgetLibrary()
    {
        // ldd lists every shared library the dynamic linker resolves for the program, including
        // those pulled in through other libraries. A widget library reached only indirectly is
        // therefore still caught. This needs ldd on PATH.
        QProcess ldd;
        ldd.start("ldd", {TARVIK_RUN});
        QVERIFY(ldd.waitForFinished(30000));
        QCOMPARE(ldd.exitCode(), 0);
        const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
        // The two positive checks keep an empty or failed ldd listing from passing the negative
        // checks below trivially.
        QVERIFY2(libraries.contains("libQt6Core.so"), qPrintable(libraries));
        QVERIFY2(libraries.contains("libQt6SerialPort.so"), qPrintable(libraries));
        for (const char* widgets : {"libQt6Widgets", "libQt6Charts", "libQt6OpenGLWidgets"})
            QVERIFY2(!libraries.contains(widgets), qPrintable(QString(widgets) + " is loaded:\n" + libraries));
    }

    // A command line that cannot be used: exit 2 before anything is opened, the reason on
    // stderr, nothing on stdout.
    void BadCommandLinesAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // /dev/null is a device path that exists. It fills --stand wherever a row needs a stand
        // named, so the refusal comes from the option being checked and not from a missing stand.
        const QStringList stand{"--stand", "/dev/null"};
        QTest::newRow("nothing") << QStringList{} << "no test plan given (--plan)";
        QTest::newRow("no serial") << (stand + QStringList{"--plan", "p.ini"}) << "no serial number given (--serial)";
        // A serial of only spaces has its own message, separate from the empty value in the "empty
        // value" row.
        QTest::newRow("blank serial") << QStringList{"--plan", "p.ini", "--serial", "  "} << "--serial needs a serial number";
        QTest::newRow("missing value") << QStringList{"--plan"} << "--plan needs a value";
        QTest::newRow("empty value") << QStringList{"--serial", "", "--plan", "p"} << "--serial needs a value";
        QTest::newRow("unknown") << QStringList{"--plans", "p"} << "unknown option \"--plans\"";
        QTest::newRow("stray") << QStringList{"p.ini"} << "unexpected argument \"p.ini\"";
        QTest::newRow("twice") << QStringList{"--serial", "a", "--serial", "b"} << "--serial is given twice";
        QTest::newRow("port and stand") << (stand + QStringList{"--port", "2", "--live"})
                                        << "--stand and --port both name the stand; give one";
        // The port must be a number from 1 to 255. Both zero and non-numeric text are refused with
        // the text quoted back.
        QTest::newRow("port zero") << QStringList{"--port", "0", "--live"} << "--port takes a port number from 1 to 255, not \"0\"";
        QTest::newRow("port text") << QStringList{"--port", "COM1", "--live"} << "--port takes a port number from 1 to 255, not \"COM1\"";
        QTest::newRow("progress") << QStringList{"--progress", "xml"} << "--progress is \"text\" or \"json\", not \"xml\"";
        QTest::newRow("seconds text") << QStringList{"--live", "--seconds", "5s"}
                                      << "--seconds takes a whole number of seconds from 1 to 86400, not \"5s\"";
        QTest::newRow("seconds without live") << QStringList{"--plan", "p", "--serial", "s", "--seconds", "5"}
                                              << "--seconds goes with --live";
        QTest::newRow("live and calibrate") << QStringList{"--live", "--calibrate"}
                                            << "--live and --calibrate are two things; one at a time";
        QTest::newRow("plan with live") << QStringList{"--live", "--plan", "p"} << "--plan belongs to a unit's plan, not to --live";
        QTest::newRow("json with calibrate") << QStringList{"--calibrate", "--json", "-"}
                                             << "--json belongs to a unit's plan, not to --calibrate";
        // The settings file is read before the stand is opened, so a missing file is refused with
        // exit 2 even though a valid --stand is given.
        QTest::newRow("settings missing") << (stand + QStringList{"--live", "--settings", "/nonexistent/settings.ini"})
                                          << "cannot read the settings file /nonexistent/settings.ini";
    }
    void BadCommandLinesAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const TRunResult run = RunTool(arguments);
        QCOMPARE(run.ExitCode, 2);
        // The reason must be the very first line of stderr, prefixed with the program name. The
        // usage text may follow anywhere after it.
        QVERIFY2(run.Stderr.startsWith("tarvik-run: " + message + "\n"), qPrintable(run.Stderr));
        QVERIFY2(run.Stderr.contains("usage: tarvik-run"), qPrintable(run.Stderr));
        // Stdout stays empty on refusal, so a script that reads stdout gets no partial output.
        QCOMPARE(run.Stdout, QByteArray());
    }

    // A plan that cannot be run is refused whole, with the loader's reasons, before the stand is
    // touched: the stand named here does not exist, and nothing says so.
    void APlanThatCannotBeRunIsRefused_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("message");
        // Only the section and key the loader names are matched; the rest of the loader's wording
        // is left open.
        QTest::newRow("misspelt key") << QByteArray("[Step1]\nKind=power_on\nWiat=5\n") << "[Step1] Wiat";
        QTest::newRow("unknown kind") << QByteArray("[Step1]\nKind=power_up\n") << "[Step1] Kind";
        // "plan.ini" appears in the message because that is the name of the file the test writes.
        QTest::newRow("no steps") << QByteArray("[Plan]\nName=empty\n") << "plan.ini: holds no steps";
    }
    void APlanThatCannotBeRunIsRefused()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, message);
        const QString path = Dir.filePath("plan.ini");
        QVERIFY(WriteText(path, plan));
        QStringList arguments = UnitArguments(Dir.filePath("no-such-device"));
        // Index 3 is the value of --plan in UnitArguments.
        arguments[3] = path;
        const TRunResult run = RunTool(arguments);
        QCOMPARE(run.ExitCode, 2);
        QVERIFY2(run.Stderr.contains("tarvik-run: the test plan " + path + " cannot be run:\n"), qPrintable(run.Stderr));
        QVERIFY2(run.Stderr.contains(message), qPrintable(run.Stderr));
        // The plan is checked before the port is opened. If that order changed, the error about
        // the missing device would appear here and this check would fail.
        QVERIFY2(!run.Stderr.contains("no-such-device"), qPrintable(run.Stderr));
    }

    void AMissingPlanIsRefused()
    {
        QStringList arguments = UnitArguments(Dir.filePath("no-such-device"));
        // A relative path that does not exist in the working folder.
        arguments[3] = "no-such-plan";
        const TRunResult run = RunTool(arguments);
        QCOMPARE(run.ExitCode, 2);
        QVERIFY2(run.Stderr.startsWith("tarvik-run: no test plan no-such-plan"), qPrintable(run.Stderr));
    }

    // An archive folder that cannot be made: exit 3 before the unit is tested, so no test's
    // results are lost afterwards.
    void AnArchiveThatCannotBeMadeIsRefusedBeforeTesting()
    {
        // A regular file blocks any folder beneath it from being created. This does not depend on
        // file permissions, so it also holds when the tests run as root.
        const QString blocker = Dir.filePath("a-file");
        QVERIFY(WriteText(blocker, "x"));
        QStringList arguments = UnitArguments(Dir.filePath("no-such-device"));
        // Index 9 is the value of --archive in UnitArguments.
        arguments[9] = blocker + "/archive";
        const TRunResult run = RunTool(arguments);
        QCOMPARE(run.ExitCode, 3);
        QVERIFY2(run.Stderr.contains("cannot create the archive folder " + blocker + "/archive"), qPrintable(run.Stderr));
        // The archive folder is made before the port is opened, so the missing device must not be
        // mentioned at all.
        QVERIFY2(!run.Stderr.contains("no-such-device"), qPrintable(run.Stderr));
    }

    void NoDeviceOnThePortIsExitTwo()
    {
        const TRunResult run = RunTool(UnitArguments(Dir.filePath("no-such-device")));
        QCOMPARE(run.ExitCode, 2);
        // Only the start of the reason text is fixed; whatever follows "No device at " is not
        // checked.
        QVERIFY2(run.Stderr.startsWith("tarvik-run: cannot open the stand's port " + Dir.filePath("no-such-device") +
                                       ": No device at "),
                 qPrintable(run.Stderr));
        // The failure comes before any unit is tested, so the archive folder is either never
        // created or left empty.
        QVERIFY(!QDir(Archive()).exists() || QDir(Archive()).isEmpty());
    }

    // A line whose far end never answers the greeting: exit 2 once the identification time
    // is over, saying so; the greeting was sent.
    void NoStandAnsweringIsExitTwo()
    {
        // The tool is pointed at Dir/dev/COM7, so this test relies on the peer created with number
        // 7 being reachable at that path. It must be open before the tool starts.
        TPtyPeer silent(Dir.path() + "/", 7);
        QVERIFY(silent.IsOpen());
        QProcess tool;
        tool.start(TARVIK_RUN, UnitArguments(Dir.filePath("dev/COM7")));
        // Waits up to 60 s for the greeting bytes. The peer never answers, so the tool has to give
        // up on its own.
        const QByteArray heard = silent.ReadUntil("!!!;#", 60000);
        // Finish is called only after the greeting has been seen, leaving the tool's own 5 s
        // identification limit to end the run. Finish's 120 s is only a guard.
        const TRunResult run = Finish(tool);
        QVERIFY2(heard.contains("!!!;#"), heard.constData());
        QCOMPARE(run.ExitCode, 2);
        QVERIFY2(run.Stderr.contains("tarvik-run: no answer from a stand on " + Dir.filePath("dev/COM7") +
                                     " within 5 s: is the stand switched on, and is this its port?"),
                 qPrintable(run.Stderr));
    }

    // The simulated stand answers the greeting with its hardware report: the stand is
    // identified and says who it is.
    void TheStandIsIdentified()
    {
        QProcess simulator;
        simulator.start(TARVIK_STAND_SIM, {"--unpaced", "--seed", "7", "--link", Dir.filePath("dev/COM5")});
        // The test waits until the simulator has started and written output before running the
        // tool, so the link at Dir/dev/COM5 is in place when the tool opens it.
        QVERIFY(simulator.waitForStarted(10000) && simulator.waitForReadyRead(10000));
        // --live with --seconds 1 keeps the run to about a second; this mode needs no plan and no
        // serial number.
        const TRunResult run = RunTool({"--stand", Dir.filePath("dev/COM5"), "--settings", Settings(), "--live", "--seconds", "1"});
        // The simulator is stopped before the checks run, so a failing check does not leave it
        // running.
        simulator.terminate();
        simulator.waitForFinished(10000);
        // Only the report's first two fields are fixed here; the fields after them come from the
        // simulator.
        QVERIFY2(run.Stderr.contains("tarvik-run: stand on " + Dir.filePath("dev/COM5") + " answered: Tarvik, ATE-12, "),
                 qPrintable(run.Stderr));
        QVERIFY2(!run.Stderr.contains("no answer"), qPrintable(run.Stderr));
    }

    // Ctrl+C or SIGTERM while the runner waits for the stand: the unit is switched off (the
    // PS_ON off frame reaches the stand) and the exit code says which signal stopped it.
    void ASignalSwitchesTheUnitOffAndSaysWhichItWas_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143 << "SIGTERM";
        QTest::newRow("Ctrl+C") << int(SIGINT) << 130 << "Ctrl+C";
    }
    void ASignalSwitchesTheUnitOffAndSaysWhichItWas()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        QFETCH(QString, name);
        TPtyPeer stand(Dir.path() + "/", 8);
        QProcess tool;
        tool.start(TARVIK_RUN, UnitArguments(Dir.filePath("dev/COM8")));
        // The greeting shows the tool has opened the port and is waiting for the stand's answer.
        // The signal is sent only after that, so it arrives while the tool is waiting.
        QVERIFY(stand.ReadUntil("!!!;#", 60000).contains("!!!;#"));
        ::kill(pid_t(tool.processId()), signal);
        // The peer must then receive the off frame before the tool exits. The expected codes are
        // 128 plus the signal number: SIGTERM 15 gives 143, and SIGINT 2 gives 130.
        const QByteArray heard = stand.ReadUntil("!PF;#", 60000);
        const TRunResult run = Finish(tool);
        QVERIFY2(heard.contains("!PF;#"), heard.constData());
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Stderr.contains("tarvik-run: stopped by " + name + "; the unit was switched off"), qPrintable(run.Stderr));
    }
};

TARVIK_TEST(RunToolTest)
#include "RunToolTest.moc"
