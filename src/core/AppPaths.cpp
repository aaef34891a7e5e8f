/*
 * Decides where this run's files lie and derives every path from that layout. CurrentPathFacts
 * gathers the program directory, its writability and the source share folder once per program
 * directory into a file-local cache, but re-reads HOME and the XDG variables on each call.
 * DecideAppPaths turns those facts into a layout without creating anything, and CurrentAppPaths
 * rebases the beside-program layout on AppDir. Every path getter calls CurrentAppPaths anew, so a
 * change of AppDir or of the environment shows at the next call.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "core/ProgramState.h"

namespace {

QString WithSlash(const QString& dir)
{
    // An empty folder stays empty instead of turning into "/", the root.
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

// An XDG variable counts only when it holds an absolute path; otherwise the default applies.
QString XdgFolder(const QString& value, const QString& home, const char* fallback)
{
    // A relative value such as "cfg" is ignored: with home "/home/u" and ".config" the result is
    // "/home/u/.config/".
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return WithSlash(QDir::cleanPath(value));
    return WithSlash(QDir::cleanPath(home + u'/' + QLatin1String(fallback)));
}

// <prefix>/bin/ with <prefix>/share/tarvik/ beside it: the program was installed.
QString InstalledShareDir(const QString& programDir)
{
    const QDir dir(programDir);
    // Only a program folder named bin can be an install.
    if (dir.dirName() != QLatin1String("bin"))
        return QString();
    // ProgramDir ends in "/", so "/opt/x/bin/" gives "/opt/x/bin/../share/tarvik", cleaned to
    // "/opt/x/share/tarvik".
    const QString share = QDir::cleanPath(programDir + QStringLiteral("../share/tarvik"));
    return QFileInfo(share).isDir() ? WithSlash(share) : QString();
}

// Cached per program directory: the layout must not change in the middle of a run, and
// settings.ini is opened key by key.
struct TCache {
    QString ProgramDir;
    TPathFacts Facts;
    bool Valid = false;
};
TCache Cache;

QString Home()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// Beside the program, relative to AppDir once start-up has set it.
QString BesideProgramBase() { return AppDir.isEmpty() ? ProgramDirectory() : WithSlash(AppDir); }

} // namespace

TAppPaths DecideAppPaths(const TPathFacts& facts)
{
    TAppPaths paths;
    const QString installedShare = InstalledShareDir(facts.ProgramDir);
    // An installed program never keeps files beside itself, even when its bin folder is writable;
    // any other program does so only when its folder is writable.
    paths.BesideProgram = installedShare.isEmpty() && facts.ProgramDirWritable;
    if (paths.BesideProgram) {
        paths.ConfigDir = paths.DataDir = paths.StateDir = WithSlash(facts.ProgramDir);
    } else {
        const QString home = facts.Home.isEmpty() ? QDir::homePath() : facts.Home;
        paths.ConfigDir = XdgFolder(facts.XdgConfigHome, home, ".config") + QStringLiteral("tarvik/");
        paths.DataDir = XdgFolder(facts.XdgDataHome, home, ".local/share") + QStringLiteral("tarvik/");
        paths.StateDir = XdgFolder(facts.XdgStateHome, home, ".local/state") + QStringLiteral("tarvik/");
    }
    // Shipped data is looked for in this order: the install's share, a share/ beside the program,
    // the source tree's share. When none is found, ShippedDir stays empty.
    const QString besideCopy = facts.ProgramDir + QStringLiteral("share");
    if (!installedShare.isEmpty())
        paths.ShippedDir = installedShare;
    else if (QFileInfo(besideCopy).isDir())
        paths.ShippedDir = WithSlash(besideCopy);
    else if (!facts.SourceShareDir.isEmpty() && QFileInfo(facts.SourceShareDir).isDir())
        paths.ShippedDir = WithSlash(QDir::cleanPath(facts.SourceShareDir));
    return paths;
}

TPathFacts CurrentPathFacts()
{
    const QString programDir = ProgramDirectory();
    // The cache is used only while ProgramDirectory() is unchanged, so pointing it elsewhere
    // gathers the facts anew.
    if (Cache.Valid && Cache.ProgramDir == programDir) {
        // The environment is read each time: it is cheap, and a test may change it.
        TPathFacts facts = Cache.Facts;
        facts.Home = Home();
        facts.XdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        facts.XdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
        facts.XdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
        return facts;
    }
    TPathFacts facts;
    facts.ProgramDir = programDir;
    // A failure of access() for any reason counts as not writable.
    facts.ProgramDirWritable = ::access(QFile::encodeName(programDir).constData(), W_OK) == 0;
#ifdef TARVIK_SOURCE_SHARE
    facts.SourceShareDir = QStringLiteral(TARVIK_SOURCE_SHARE);
#endif
    Cache = TCache{programDir, facts, true};
    // The entry just stored matches, so this second call takes the cached branch, which fills in
    // the environment fields, and it cannot recurse again.
    return CurrentPathFacts();
}

TAppPaths CurrentAppPaths()
{
    TAppPaths paths = DecideAppPaths(CurrentPathFacts());
    // The layout was decided from ProgramDir, but beside the program the folders follow AppDir
    // once it is set.
    if (paths.BesideProgram)
        paths.ConfigDir = paths.DataDir = paths.StateDir = BesideProgramBase();
    return paths;
}

bool FilesBesideProgram() { return CurrentAppPaths().BesideProgram; }

QString SettingsIniPath() { return CurrentAppPaths().ConfigDir + QStringLiteral("settings.ini"); }
QString LogDir() { return CurrentAppPaths().StateDir + QStringLiteral("log/"); }
QString DeviceLinkDir() { return CurrentAppPaths().ConfigDir + QStringLiteral("dev/"); }
QString DutProfileDir() { return CurrentAppPaths().ConfigDir + QStringLiteral("profiles/"); }
QString LimitsDir() { return CurrentAppPaths().ConfigDir + QStringLiteral("limits/"); }
QString PlansDir() { return CurrentAppPaths().ConfigDir + QStringLiteral("plans/"); }
QString ResultsDatabasePath() { return CurrentAppPaths().DataDir + QStringLiteral("results.db"); }
QString ArchiveDir() { return CurrentAppPaths().DataDir + QStringLiteral("archive/"); }
QString ShippedDataDir() { return CurrentAppPaths().ShippedDir; }

QStringList ShippedFolderNames()
{
    return {QStringLiteral("limits"), QStringLiteral("plans"), QStringLiteral("profiles")};
}

QStringList PrepareUserFolders()
{
    const TAppPaths paths = CurrentAppPaths();
    if (paths.BesideProgram)
        return {};
    QStringList problems;
    // dev/ too, so that a link to the stand's device can be made there at once.
    for (const QString& dir :
         {paths.ConfigDir + QStringLiteral("dev/"), paths.DataDir, paths.StateDir + QStringLiteral("log/")}) {
        // A folder that cannot be made is recorded, and the rest are still tried.
        if (!QDir().mkpath(dir))
            problems << QStringLiteral("cannot create %1").arg(dir);
    }
    if (paths.ShippedDir.isEmpty())
        return problems;
    for (const QString& folder : ShippedFolderNames()) {
        const QString from = paths.ShippedDir + folder;
        if (!QFileInfo(from).isDir())
            continue;
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The file keeps its place below the folder: ShippedDir + "plans/a/b.ini" goes to
            // ConfigDir + "plans/a/b.ini".
            const QString target = paths.ConfigDir + folder + u'/' + QDir(from).relativeFilePath(source);
            // A file the user has (or had and emptied) stays as it is; so does a dangling link.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                continue;
            // A failed folder or copy is recorded, and the loop goes on with the next file.
            if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)) {
                problems << QStringLiteral("cannot copy %1 to %2").arg(source, target);
                continue;
            }
            // The shipped copy is read-only; the user's copy is the user's to edit.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        }
    }
    return problems;
}

QStringList DescribeFileLocations(bool shortHome)
{
    const TAppPaths paths = CurrentAppPaths();
    const QString home = WithSlash(Home());
    auto show = [&](QString path) {
        // The size check stops a HOME of "/" from shortening every absolute path.
        if (shortHome && home.size() > 1 && path.startsWith(home))
            path = QStringLiteral("~/") + path.mid(home.size());
        return path;
    };
    // Beside the program all three folders are the same, so one line covers them.
    if (paths.BesideProgram)
        return {QStringLiteral("Settings, logs and data beside the program: %1").arg(show(paths.ConfigDir))};
    return {QStringLiteral("Settings: %1").arg(show(SettingsIniPath())),
            QStringLiteral("Data: %1").arg(show(paths.DataDir)),
            QStringLiteral("Logs: %1").arg(show(LogDir()))};
}
