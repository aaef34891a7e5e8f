/*
 * Checks how the program decides where its settings, data, logs and shipped files live.
 * DecideAppPaths is driven by table rows of hand-built TPathFacts, so each layout is tried without
 * touching the real environment. The later tests instead set the program folder with
 * SetAppDirForTests and the XDG and HOME variables with TEnvironmentVariable. They then read the
 * path getters, run PrepareUserFolders and write a settings file and a log to see where each
 * lands. initTestCase builds the sample folder trees once under Root, and init and cleanup make
 * and finish a fresh TProgramFixture for each test.
 */
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"
#include "config/SettingsFile.h"
#include "core/AppPaths.h"
#include "core/LogFile.h"
#include "core/ProgramState.h"

namespace {

// Makes the parent folders first, so callers can name files deep in trees that do not exist yet; a
// failed open or a short write stops the whole run through qFatal instead of leaving a
// half-written fixture.
void WriteText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A missing or unreadable file reads as an empty array, so a comparison against expected text
// fails instead of aborting.
QByteArray ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under a folder, relative to it, sorted.
QStringList FilesUnder(const QString& dir)
{
    QStringList files;
    // Hidden files count too, so a dot-file left beside the program would still break the
    // emptiness checks.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    // Sorting removes any dependence on directory iteration order, so the result can be compared
    // with a literal list.
    files.sort();
    return files;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class TEnvironmentVariable {
public:
    // A null value unsets the variable, while an empty non-null string sets it to empty; Had and
    // Old are captured before the change so the destructor can undo it.
    TEnvironmentVariable(const char* name, const QString& value)
        : Name(name), Had(qEnvironmentVariableIsSet(name)), Old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~TEnvironmentVariable()
    {
        // Puts back the exact old bytes, or removes the variable if it was unset before, so one
        // test's XDG or HOME values cannot reach later tests.
        if (Had)
            qputenv(Name, Old);
        else
            qunsetenv(Name);
    }

private:
    // Only the caller's pointer is kept, so the name must outlive the object; the string literals
    // used here do.
    const char* Name;
    bool Had;
    QByteArray Old;
};

} // namespace

class AppPathsTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;
    // One temporary tree for the whole test case, holding the sample program folders that every
    // test refers to through At.
    QTemporaryDir Root;

    // Joins with a single slash and keeps any trailing slash in relative, which the expected
    // folder strings in the tables rely on.
    QString At(const QString& relative) const { return Root.path() + u'/' + relative; }

private slots:
    void initTestCase()
    {
        // A program folder of each kind: a plain one, an installed <prefix>/bin with
        // <prefix>/share/tarvik beside it, a bin folder without it, a portable copy with its
        // own share/.
        QVERIFY(QDir().mkpath(At("plain")));
        QVERIFY(QDir().mkpath(At("usr/bin")));
        // The shipped file under usr/share is what makes usr/bin look like an installed program
        // folder; opt/bin gets no such sibling.
        WriteText(At("usr/share/tarvik/limits/ATX 2.x.ini"), "[Limits]\n");
        QVERIFY(QDir().mkpath(At("opt/bin")));
        // copy/ has its own share/ but no bin/, standing for a portable copy; it also serves as
        // the source-tree share/ in the shipped-data rows.
        WriteText(At("copy/share/limits/ATX 2.x.ini"), "[Limits]\n");
    }
    void init() { Fixture.emplace(); }
    void cleanup()
    {
        // The log is closed and its state reset before the fixture finishes, so a log opened by a
        // test does not stay open into the next one.
        CloseLog();
        ResetLogState();
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void TheLayoutFollowsTheProgramFolderAndTheEnvironment_data()
    {
        QTest::addColumn<QString>("programDir");  // relative to the test's root
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdgConfig");  // "" = unset; "@" = the test's root
        QTest::addColumn<QString>("xdgData");
        QTest::addColumn<QString>("xdgState");
        // Whether all three folders are expected to stay in the program folder.
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("config");  // expected, relative to the test's root
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("state");

        QTest::newRow("writable program folder") << "plain/" << true << "" << "" << "" << true << "plain/"
                                                 << "plain/" << "plain/";
        // A writable program folder wins over the XDG variables: they are ignored.
        QTest::newRow("writable program folder, XDG variables set")
            << "plain/" << true << "@/cfg" << "@/data" << "@/state" << true << "plain/" << "plain/" << "plain/";
        QTest::newRow("read-only program folder") << "plain/" << false << "" << "" << "" << false
                                                  << "home/.config/tarvik/" << "home/.local/share/tarvik/"
                                                  << "home/.local/state/tarvik/";
        // The trailing slash on the data variable must not double in the result: '@/data/' still
        // gives data/<name>/.
        QTest::newRow("read-only program folder, XDG variables set")
            << "plain/" << false << "@/cfg" << "@/data/" << "@/state" << false << "cfg/tarvik/"
            << "data/tarvik/" << "state/tarvik/";
        // Only absolute XDG values are taken, so these rows fall back to the folders under the
        // fake home.
        QTest::newRow("relative XDG variables count as unset")
            << "plain/" << false << "cfg" << "./data" << "state" << false << "home/.config/tarvik/"
            << "home/.local/share/tarvik/" << "home/.local/state/tarvik/";
        // usr/bin has shipped data under usr/share beside it, so it counts as installed and uses
        // the home folders even when the program folder is writable.
        QTest::newRow("installed, even where the folder may be written (root)")
            << "usr/bin/" << true << "" << "" << "" << false << "home/.config/tarvik/"
            << "home/.local/share/tarvik/" << "home/.local/state/tarvik/";
        QTest::newRow("a bin folder without shipped data beside it")
            << "opt/bin/" << true << "" << "" << "" << true << "opt/bin/" << "opt/bin/" << "opt/bin/";
    }
    void TheLayoutFollowsTheProgramFolderAndTheEnvironment()
    {
        QFETCH(QString, programDir);
        QFETCH(bool, writable);
        QFETCH(QString, xdgConfig);
        QFETCH(QString, xdgData);
        QFETCH(QString, xdgState);
        QFETCH(bool, beside);
        QFETCH(QString, config);
        QFETCH(QString, data);
        QFETCH(QString, state);
        // Replaces '@' with the absolute root so rows can name absolute XDG folders; an empty
        // value stays empty and stands for unset.
        auto rooted = [&](const QString& value) { return QString(value).replace("@", Root.path()); };

        TPathFacts facts;
        facts.ProgramDir = At(programDir);
        facts.ProgramDirWritable = writable;
        facts.Home = At("home");
        facts.XdgConfigHome = rooted(xdgConfig);
        facts.XdgDataHome = rooted(xdgData);
        facts.XdgStateHome = rooted(xdgState);
        // facts.Home is the fake home, so unset or relative XDG variables are expected under
        // home/.config, home/.local/share and home/.local/state.
        const TAppPaths paths = DecideAppPaths(facts);
        QCOMPARE(paths.BesideProgram, beside);
        QCOMPARE(paths.ConfigDir, At(config));
        QCOMPARE(paths.DataDir, At(data));
        QCOMPARE(paths.StateDir, At(state));
    }

    void ShippedDataIsFoundWhereEachLayoutKeepsIt_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("sourceShare");
        QTest::addColumn<QString>("shipped");  // "" = none
        // The installed share folder is expected to win over the source share even though the
        // latter exists.
        QTest::newRow("installed") << "usr/bin/" << "copy/share" << "usr/share/tarvik/";
        // plain as the source share holds nothing, so only the share/ inside the copy can supply
        // the data.
        QTest::newRow("portable copy with share/ beside it") << "copy/" << "plain" << "copy/share/";
        // plain has no share/ of its own, so the source tree's share/ is the fallback.
        QTest::newRow("build folder: the source tree's share/") << "plain/" << "copy/share" << "copy/share/";
        QTest::newRow("none anywhere") << "plain/" << "missing" << "";
    }
    void ShippedDataIsFoundWhereEachLayoutKeepsIt()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, sourceShare);
        QFETCH(QString, shipped);
        TPathFacts facts;
        facts.ProgramDir = At(programDir);
        facts.Home = At("home");
        facts.SourceShareDir = At(sourceShare);
        // An empty expectation means ShippedDir must be a null QString, not the root path.
        QCOMPARE(DecideAppPaths(facts).ShippedDir, shipped.isEmpty() ? QString() : At(shipped));
    }

    void BesideTheProgramEveryPathFollowsAppDir()
    {
        // The fixture's program folder is a writable temporary folder: the files lie there as
        // they always have.
        QVERIFY(FilesBesideProgram());
        const QString dir = Fixture->Dir();
        QCOMPARE(SettingsIniPath(), dir + "settings.ini");
        QCOMPARE(SettingsFilePath(), dir + "settings.ini");
        QCOMPARE(LogDir(), dir + "log/");
        QCOMPARE(DeviceLinkDir(), dir + "dev/");
        QCOMPARE(DutProfileDir(), dir + "profiles/");
        QCOMPARE(LimitsDir(), dir + "limits/");
        QCOMPARE(PlansDir(), dir + "plans/");
        QCOMPARE(ResultsDatabasePath(), dir + "results.db");
        QCOMPARE(ArchiveDir(), dir + "archive/");
        // An empty result here, and nothing created beside the program, as the next check
        // confirms.
        QVERIFY(PrepareUserFolders().isEmpty());
        QCOMPARE(FilesUnder(dir), QStringList());  // nothing copied or made beside the program
    }

    void InstalledFirstStartFillsTheUsersFoldersAndNeverTheProgramFolder()
    {
        QTemporaryDir home;
        // A file the user already owns, whose text differs from the shipped copy written next.
        WriteText(home.filePath("cfg/tarvik/limits/own.ini"), "mine\n");
        // A shipped file the user already has keeps the user's text.
        WriteText(At("usr/share/tarvik/limits/own.ini"), "shipped\n");
        const TEnvironmentVariable config("XDG_CONFIG_HOME", home.filePath("cfg"));
        const TEnvironmentVariable data("XDG_DATA_HOME", home.filePath("data"));
        // A null value unsets XDG_STATE_HOME, so the state folder is expected under HOME's
        // .local/state.
        const TEnvironmentVariable state("XDG_STATE_HOME", QString());
        const TEnvironmentVariable homeVariable("HOME", home.path());
        SetAppDirForTests(At("usr/bin"));
        // AppDir is refreshed from ProgramDirectory after SetAppDirForTests, so the getters below
        // see usr/bin as the program folder.
        AppDir = ProgramDirectory();

        QVERIFY(!FilesBesideProgram());
        QCOMPARE(ShippedDataDir(), At("usr/share/tarvik/"));
        QCOMPARE(SettingsIniPath(), home.filePath("cfg/tarvik/settings.ini"));
        QCOMPARE(DeviceLinkDir(), home.filePath("cfg/tarvik/dev/"));
        QCOMPARE(LimitsDir(), home.filePath("cfg/tarvik/limits/"));
        QCOMPARE(ResultsDatabasePath(), home.filePath("data/tarvik/results.db"));
        QCOMPARE(ArchiveDir(), home.filePath("data/tarvik/archive/"));
        QCOMPARE(LogDir(), home.filePath(".local/state/tarvik/log/"));

        // The first preparation copies the shipped limits file into the user's config folder,
        // keeps own.ini as the user wrote it and creates the dev, data and log folders.
        QCOMPARE(PrepareUserFolders(), QStringList());
        QCOMPARE(ReadText(home.filePath("cfg/tarvik/limits/ATX 2.x.ini")), QByteArray("[Limits]\n"));
        QCOMPARE(ReadText(home.filePath("cfg/tarvik/limits/own.ini")), QByteArray("mine\n"));
        QVERIFY(QFileInfo(home.filePath("cfg/tarvik/dev")).isDir());
        QVERIFY(QFileInfo(home.filePath("data/tarvik")).isDir());
        QVERIFY(QFileInfo(home.filePath(".local/state/tarvik/log")).isDir());
        // A second start copies nothing over what the user changed.
        WriteText(home.filePath("cfg/tarvik/limits/ATX 2.x.ini"), "edited\n");
        QCOMPARE(PrepareUserFolders(), QStringList());
        QCOMPARE(ReadText(home.filePath("cfg/tarvik/limits/ATX 2.x.ini")), QByteArray("edited\n"));

        // What the program writes by itself goes to the user's folders.
        AppSettings = DefaultAppSettings();
        AppSettings.WriteLog = true;
        WriteSettingsFile();
        OpenLog();
        QVERIFY(LogOpen);
        // The text of the line does not matter; only the number of log files is counted below.
        WriteLogLine("Received: !GV;#");
        CloseLog();
        QVERIFY(QFileInfo(home.filePath("cfg/tarvik/settings.ini")).isFile());
        QCOMPARE(QDir(home.filePath(".local/state/tarvik/log")).entryList(QDir::Files).size(), 1);
        // Nothing may appear in the installed bin folder, even though the test itself could write
        // there.
        QCOMPARE(FilesUnder(At("usr/bin")), QStringList());
        // Removes the extra shipped file so the shared tree is back as initTestCase left it for
        // the following tests.
        QFile::remove(At("usr/share/tarvik/limits/own.ini"));
    }

    void FileLocationsAreDescribedForHelpAndAbout()
    {
        // With the fixture's writable program folder, one line names that folder for everything.
        QCOMPARE(DescribeFileLocations(false),
                 QStringList{"Settings, logs and data beside the program: " + Fixture->Dir()});
        QTemporaryDir home;
        const TEnvironmentVariable config("XDG_CONFIG_HOME", QString());
        const TEnvironmentVariable data("XDG_DATA_HOME", QString());
        const TEnvironmentVariable state("XDG_STATE_HOME", QString());
        const TEnvironmentVariable homeVariable("HOME", home.path());
        SetAppDirForTests(At("usr/bin"));
        // With true, paths under HOME are expected with '~' in place of the home folder; with
        // false, as the last check shows, the full path is given.
        QCOMPARE(DescribeFileLocations(true),
                 (QStringList{"Settings: ~/.config/tarvik/settings.ini", "Data: ~/.local/share/tarvik/",
                              "Logs: ~/.local/state/tarvik/log/"}));
        QCOMPARE(DescribeFileLocations(false).value(0), "Settings: " + home.path() + "/.config/tarvik/settings.ini");
    }
};

TARVIK_TEST(AppPathsTest)
#include "AppPathsTest.moc"
