// The program itself, started as a user starts it: what it answers without a display, and
// where it keeps its files, decided from the folder it lies in (run as the unprivileged user
// nobody when the tests run as root, for whom every folder is writable).

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "TestRegistry.h"
#include "core/ProgramState.h"

namespace {

constexpr uid_t Nobody = 65534;

struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// An environment without any display.
QProcessEnvironment NoDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_STATE_HOME"})
        env.remove(name);
    return env;
}

// Starts `program` with `args`; as root, as the user nobody (setpriv) so that folder
// permissions count.
void Start(QProcess& process, const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    process.setProcessEnvironment(env);
    if (::geteuid() == 0)
        process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args);
    else
        process.start(program, args);
}

TRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    Start(process, program, args, env);
    TRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.Err = "did not run: " + process.errorString();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QStringList FilesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

bool SetMode(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

} // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT
    QTemporaryDir Root;
    QString Program;  // a copy of the program, for the folders below to be made around it

    QString At(const QString& relative) const { return Root.path() + u'/' + relative; }

    // A copy of the program in `dir` (made), readable and runnable by everyone.
    QString PlaceProgram(const QString& dir, mode_t dirMode)
    {
        QDir().mkpath(dir);
        const QString copy = dir + "/tarvik";
        if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(copy).constData()) != 0)
            QFile::copy(Program, copy);
        SetMode(dir, dirMode);
        return copy;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Root.isValid());
        QVERIFY(SetMode(Root.path(), 0755));
        QVERIFY(QDir().mkpath(At("program")));
        Program = At("program/tarvik");
        QVERIFY(QFile::copy(TARVIK_PROGRAM, Program));
        QVERIFY(SetMode(Program, 0755));
        if (::geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("the tests run as root and setpriv is missing: the program cannot be run as another user");
    }

    void VersionHelpAndNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");  // the whole output, or its start when it ends in "..."
        QTest::addColumn<QString>("err");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "tarvik " + ProgramVersionString() + "\n"
                                   << "";
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << "usage: tarvik [--help] [--version] [Qt options, e.g. -platform offscreen]\n..."
                                << "";
        QTest::newRow("no display") << QStringList{} << 1 << ""
                                    << "tarvik: no display; start it from a desktop session (or set "
                                       "QT_QPA_PLATFORM=offscreen to run without a window)\n";
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << ""
                                           << "tarvik: unknown option --bogus (tarvik --help lists the options)\n";
    }
    void VersionHelpAndNoDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", At("program"));
        const TRun run = Run(Program, args, env);
        QCOMPARE(run.Err, err);
        QCOMPARE(run.ExitCode, exitCode);
        if (out.endsWith("..."))
            QVERIFY2(run.Out.startsWith(out.chopped(3)), qPrintable(run.Out));
        else
            QCOMPARE(run.Out, out);
    }

    void TheFilesGoWhereTheProgramFolderAllows_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("xdg");  // the XDG variables point into the test's folder
        QTest::addColumn<QStringList>("lines");  // "@" the program's folder, "~" the home folder
        QTest::newRow("writable program folder")
            << "rw" << true << false << QStringList{"Settings, logs and data beside the program: @/"};
        QTest::newRow("writable program folder, XDG variables set")
            << "rw-xdg" << true << true << QStringList{"Settings, logs and data beside the program: @/"};
        QTest::newRow("read-only program folder")
            << "ro" << false << false
            << QStringList{"Settings: ~/.config/tarvik/settings.ini", "Data: ~/.local/share/tarvik/",
                           "Logs: ~/.local/state/tarvik/log/"};
        QTest::newRow("read-only program folder, XDG variables set")
            << "ro-xdg" << false << true
            << QStringList{"Settings: ~/cfg/tarvik/settings.ini", "Data: ~/data/tarvik/", "Logs: ~/state/tarvik/log/"};
    }
    void TheFilesGoWhereTheProgramFolderAllows()
    {
        QFETCH(QString, folder);
        QFETCH(bool, writable);
        QFETCH(bool, xdg);
        QFETCH(QStringList, lines);
        const QString dir = At(folder);
        const QString home = At(folder + "-home");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(SetMode(home, 0777));
        const QString program = PlaceProgram(dir, writable ? 0777 : 0555);
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", home);
        if (xdg) {
            env.insert("XDG_CONFIG_HOME", home + "/cfg");
            env.insert("XDG_DATA_HOME", home + "/data");
            env.insert("XDG_STATE_HOME", home + "/state");
        }
        const TRun run = Run(program, {"--help"}, env);
        QCOMPARE(run.Err, QString());
        QCOMPARE(run.ExitCode, 0);
        for (QString line : lines) {
            line = "  " + line.replace("@", dir).replace("~", home) + "\n";
            QVERIFY2(run.Out.contains(line), qPrintable(line + "\nin\n" + run.Out));
        }
        // Telling where is all --help does.
        QCOMPARE(FilesUnder(dir), QStringList{"tarvik"});
        QCOMPARE(FilesUnder(home), QStringList());
        SetMode(dir, 0755);
    }

    void TheWindowProgramsMessagesAreDialogsNotConsoleLines()
    {
        // A settings.ini in UTF-16 is reported at start-up. The window program shows that in a
        // message box and waits for it to be answered; nothing of it goes to the console.
        const QString dir = At("asks");
        const QString program = PlaceProgram(dir, 0777);
        QFile settings(dir + "/settings.ini");
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write(QByteArray("\xff\xfe[\0G\0", 6)) == 6);
        settings.close();
        QVERIFY(SetMode(settings.fileName(), 0666));
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", At("program"));
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess process;
        Start(process, program, {}, env);
        QVERIFY(process.waitForStarted(30000));
        // The start-up takes well under this; a console line would have come by then.
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains("cannot be read") && process.state() == QProcess::Running && waited.elapsed() < 4000) {
            QTest::qWait(50);
            err += QString::fromLocal8Bit(process.readAllStandardError());
        }
        const bool running = process.state() == QProcess::Running;
        process.kill();
        process.waitForFinished(10000);
        err += QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(!err.contains("cannot be read"), qPrintable(err));
        QVERIFY2(running, qPrintable(err));
        SetMode(dir, 0755);
    }

    void AnInstalledProgramFillsTheUsersFoldersOnFirstStart()
    {
        // <prefix>/bin/tarvik with <prefix>/share/tarvik beside it, as the package installs it.
        QVERIFY(QDir().mkpath(At("usr/share/tarvik/limits")));
        QFile shipped(At("usr/share/tarvik/limits/ATX 2.x.ini"));
        QVERIFY(shipped.open(QIODevice::WriteOnly) && shipped.write("[Limits]\n") > 0);
        shipped.close();
        const QString program = PlaceProgram(At("usr/bin"), 0755);
        const QString home = At("installed-home");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(SetMode(home, 0777));
        QProcessEnvironment env = NoDisplay();
        env.insert("HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess process;
        Start(process, program, {}, env);
        QVERIFY(process.waitForStarted(30000));
        const QString copied = home + "/.config/tarvik/limits/ATX 2.x.ini";
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(copied) && process.state() == QProcess::Running && waited.elapsed() < 60000)
            QTest::qWait(50);
        // The window is up once the settings have been read; give it a moment, then end it.
        QTest::qWait(200);
        process.kill();
        process.waitForFinished(10000);
        QVERIFY2(QFileInfo::exists(copied), qPrintable(process.readAllStandardError()));
        QVERIFY(QFileInfo(home + "/.local/share/tarvik").isDir());
        QVERIFY(QFileInfo(home + "/.local/state/tarvik/log").isDir());
        QCOMPARE(FilesUnder(At("usr")), (QStringList{"bin/tarvik", "share/tarvik/limits/ATX 2.x.ini"}));
    }
};

TARVIK_TEST(ProgramStartTest)
#include "ProgramStartTest.moc"
