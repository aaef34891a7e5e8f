// What installing this build puts under the prefix, and the Debian package made of it: the
// programs, the desktop entry, the icon, the AppStream metadata, the man pages and the shipped
// data, and nothing else; the desktop entry and the metadata pass their validators; the
// package declares the libraries the programs link.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestRegistry.h"

namespace {

// ExitCode stays -1 when the program did not start, ran out of time or did not exit normally. In
// the first two cases Err holds the reason instead of the program's output.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Gives the program 30 s to start and 240 s to finish. On either timeout it is killed and given 5
// s to end, so a hung tool fails the test with a message instead of stalling it. Output is decoded
// with the local 8-bit encoding.
TRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    TRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished(5000);
        run.Err = program + " did not run: " + process.errorString();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Files and links under a folder, relative to it, sorted (folders themselves are left out).
QStringList FilesUnder(const QString& dir)
{
    QStringList files;
    // QDir::System and QDir::Hidden make links and dot files count, so a stray link or hidden file
    // in the install shows up in the comparison. Sorting makes the order of the walk irrelevant.
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// ExpectedFiles walks this list to decide which binaries and man pages the install must hold.
const QStringList ProgramNames{"tarvik", "tarvik-report", "tarvik-run", "tarvik-stand-sim"};

// Where each built program lies in the build folder.
QString BuiltProgram(const QString& name)
{
    // Any name other than the first three falls back to the stand simulator's path.
    const QString build = TARVIK_BUILD_DIR;
    if (name == "tarvik")
        return build + "/tarvik";
    if (name == "tarvik-report")
        return build + "/tools/report/tarvik-report";
    if (name == "tarvik-run")
        return build + "/tools/run/tarvik-run";
    return build + "/tools/stand-sim/tarvik-stand-sim";
}

} // namespace

class PackageTest : public QObject {
    Q_OBJECT
    QTemporaryDir Work;
    QString Root;  // DESTDIR of the install
    // Sorted paths of everything under Root, relative to it. initTestCase fills it once, and both
    // the listing test and the package test use it.
    QStringList Installed;

    // What the install must hold: derived from what this tree builds and ships.
    QStringList ExpectedFiles() const
    {
        // A program missing from the build folder adds neither its binary nor its man page; each
        // built one adds both. After that come the SVG, seven PNG sizes, and every file under the
        // source share folder except any named README.md at any depth, placed under
        // usr/share/tarvik.
        QStringList files;
        for (const QString& name : ProgramNames) {
            if (!QFileInfo::exists(BuiltProgram(name)))
                continue;
            files << "usr/bin/" + name << "usr/share/man/man1/" + name + ".1";
        }
        files << "usr/share/applications/example.tarvik.Tarvik.desktop"
              << "usr/share/metainfo/example.tarvik.Tarvik.metainfo.xml"
              << "usr/share/icons/hicolor/scalable/apps/tarvik.svg";
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            files << QString("usr/share/icons/hicolor/%1x%1/apps/tarvik.png").arg(size);
        for (const QString& shipped : FilesUnder(QString(TARVIK_SOURCE_DIR) + "/share")) {
            if (QFileInfo(shipped).fileName() != "README.md")
                files << "usr/share/tarvik/" + shipped;
        }
        files.sort();
        return files;
    }

private slots:
    // Installs once for the whole class. DESTDIR puts the /usr prefix under Root, so
    // usr/bin/tarvik lands at Root/usr/bin/tarvik and the real /usr is untouched.
    void initTestCase()
    {
        QVERIFY(Work.isValid());
        Root = Work.filePath("root");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", Root);
        const TRun install = Run(TARVIK_CMAKE, {"--install", TARVIK_BUILD_DIR, "--prefix", "/usr"}, env);
        QVERIFY2(install.ExitCode == 0, qPrintable(install.Out + install.Err));
        Installed = FilesUnder(Root);
    }

    void TheInstallHoldsThePrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tarvik") << "tarvik";
        QTest::newRow("tarvik-report") << "tarvik-report";
        QTest::newRow("tarvik-run") << "tarvik-run";
        QTest::newRow("tarvik-stand-sim") << "tarvik-stand-sim";
    }
    void TheInstallHoldsThePrograms()
    {
        QFETCH(QString, name);
        const QFileInfo program(Root + "/usr/bin/" + name);
        QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(program.filePath()));
        // The man page must have content, not merely exist.
        QVERIFY(QFileInfo(Root + "/usr/share/man/man1/" + name + ".1").size() > 0);
    }

    void TheInstallHoldsExactlyWhatItShould()
    {
        // Any extra or missing path makes the sorted lists differ.
        QCOMPARE(Installed, ExpectedFiles());
    }

    void TheInstalledProgramAnswers()
    {
        // Without the display variables, the program must answer --version and --help with no GUI
        // session. HOME points at a scratch folder and XDG_CONFIG_HOME is removed, so the settings
        // path that --help shows comes from HOME.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("HOME", Work.filePath("home"));
        env.remove("XDG_CONFIG_HOME");
        const TRun version = Run(Root + "/usr/bin/tarvik", {"--version"}, env);
        QCOMPARE(version.Out, QString("tarvik " TARVIK_PACKAGE_VERSION "\n"));
        // Installed, the files go to the user's folders and the shipped data is found beside.
        const TRun help = Run(Root + "/usr/bin/tarvik", {"--help"}, env);
        QVERIFY2(help.Out.contains("  Settings: " + Work.filePath("home") + "/.config/tarvik/settings.ini\n"),
                 qPrintable(help.Out));
        QVERIFY2(help.Out.contains("  Shipped limits, plans and profiles: " + Root + "/usr/share/tarvik/\n"),
                 qPrintable(help.Out));
    }

    void DesktopEntryAndMetadataPassTheirValidators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{}
                                       << "usr/share/applications/example.tarvik.Tarvik.desktop";
        QTest::newRow("AppStream metadata") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                            << "usr/share/metainfo/example.tarvik.Tarvik.metainfo.xml";
    }
    void DesktopEntryAndMetadataPassTheirValidators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        // findExecutable searches PATH. An empty result fails the test rather than skipping it.
        const QString tool = QStandardPaths::findExecutable(validator);
        QVERIFY2(!tool.isEmpty(), qPrintable(validator + " is missing: scripts/setup installs it"));
        // args is this row's own copy, so appending the file path changes no other row.
        const TRun run = Run(tool, args << Root + "/" + file);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Out + run.Err));
        // desktop-file-validate prints nothing for a good file, hints included.
        if (validator == "desktop-file-validate")
            QCOMPARE(run.Out + run.Err, QString());
    }

    void ThePackageHoldsWhatTheInstallPutsAndNamesItsLibraries()
    {
        const QString out = Work.filePath("package");
        // cpack reads the build's generated config and writes into the scratch folder. Exactly one
        // .deb, named with the package version and amd64, must come out.
        const TRun pack = Run(TARVIK_CPACK, {"-G", "DEB", "--config", QString(TARVIK_BUILD_DIR) + "/CPackConfig.cmake", "-B", out});
        QVERIFY2(pack.ExitCode == 0, qPrintable(pack.Out + pack.Err));
        const QStringList debs = QDir(out).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs, QStringList{"tarvik_" TARVIK_PACKAGE_VERSION "_amd64.deb"});
        const QString deb = out + "/" + debs[0];

        const TRun contents = Run("dpkg-deb", {"--contents", deb});
        QCOMPARE(contents.ExitCode, 0);
        QStringList files;
        // dpkg-deb --contents prints a tar-style listing: mode, owner, size, date and time, then
        // the path. Lines whose mode starts with 'd' are folders. The section from field 5 keeps a
        // path with spaces whole, a link's " -> target" is cut, and "./usr/bin/tarvik" becomes
        // "usr/bin/tarvik".
        for (const QString& line : contents.Out.split('\n', Qt::SkipEmptyParts)) {
            if (line.startsWith('d'))
                continue;  // folders
            QString path = line.section(QRegularExpression("\\s+"), 5).section(" -> ", 0, 0);
            files << path.mid(path.startsWith("./") ? 2 : 0);
        }
        files.sort();
        // The package must hold exactly the installed files, no more and no fewer.
        QCOMPARE(files, Installed);

        QStringList fields;
        // One dpkg-deb call per field, so fields[3] is Depends. Each library counts only as a
        // whole entry: at the start or after ", ", and followed by a space (a version), a comma or
        // the end. So "libc6" is not matched by "libc6-dev".
        for (const char* field : {"Package", "Version", "Architecture", "Depends"})
            fields << Run("dpkg-deb", {"--field", deb, field}).Out.trimmed();
        QCOMPARE(fields.mid(0, 3), (QStringList{"tarvik", TARVIK_PACKAGE_VERSION, "amd64"}));
        // From the libraries the programs link (dpkg-shlibdeps), so apt pulls them in.
        for (const char* library : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                    "libqt6serialport6", "libjpeg62-turbo"})
            QVERIFY2(QRegularExpression(QString("(^|, )%1( |,|$)").arg(QRegularExpression::escape(library)))
                         .match(fields[3])
                         .hasMatch(),
                     qPrintable(QString(library) + " missing from Depends: " + fields[3]));
    }
};

TARVIK_TEST(PackageTest)
#include "PackageTest.moc"
