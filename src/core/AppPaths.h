#pragma once
// Where the program keeps the files it reads and writes without a dialog. The one place every
// such path comes from.
//
// Two layouts:
//  - beside the program (the build folder, a portable copy: a folder the user may write):
//    everything lies under AppDir, as it always has: settings.ini, log/, dev/COM<n>, limits/,
//    plans/, profiles/, results.db, archive/;
//  - the user's folders (installed under a prefix as <prefix>/bin with <prefix>/share/tarvik
//    beside it, or a program folder the user may not write): configuration in
//    $XDG_CONFIG_HOME/tarvik (settings.ini, dev/, limits/, plans/, profiles/), data in
//    $XDG_DATA_HOME/tarvik (results.db, archive/), logs in $XDG_STATE_HOME/tarvik/log. Unset or
//    relative XDG variables mean ~/.config, ~/.local/share and ~/.local/state. Nothing is ever
//    written into the program's folder then.
// The layout is decided from the program's directory (ProgramDirectory(), which a test can
// point elsewhere); beside the program, paths are relative to AppDir once it is set.
//
// Shipped data (limits profiles, plans, DUT profiles) lies in <prefix>/share/tarvik when
// installed, in a share/ folder beside a portable copy, and in the source tree's share/ when
// the program runs from the build folder. On first start in the user's folders,
// PrepareUserFolders copies it there; beside the program nothing is copied (the loaders look in
// the program's folders first, then in ShippedDataDir()).
//
// Every folder is returned with a trailing "/".

#include <QString>
#include <QStringList>

// What the layout is decided from; gathered by CurrentPathFacts(), or made up by a test.
struct TPathFacts {
    QString ProgramDir;              // with a trailing "/"
    bool ProgramDirWritable = true;  // the user may create files in it
    QString Home;
    QString XdgConfigHome, XdgDataHome, XdgStateHome;  // as in the environment (may be empty)
    QString SourceShareDir;          // the source tree's share/ when this build has one
};

struct TAppPaths {
    bool BesideProgram = true;
    QString ConfigDir;   // settings.ini, dev/, limits/, plans/, profiles/
    QString DataDir;     // results.db, archive/
    QString StateDir;    // log/
    QString ShippedDir;  // the shipped limits/, plans/, profiles/; empty when there is none
};

// The layout for these facts (no file system access apart from looking for shipped data).
TAppPaths DecideAppPaths(const TPathFacts& facts);
// The facts of this run: the program's directory, the environment, the file system.
TPathFacts CurrentPathFacts();
// The layout of this run. Beside the program, the folders follow AppDir once it is set.
TAppPaths CurrentAppPaths();

// True when the files lie beside the program (as they always did), false when they go to the
// user's folders.
bool FilesBesideProgram();

QString SettingsIniPath();     // settings.ini
QString LogDir();              // one log file per run
QString DeviceLinkDir();       // COM<n> links to serial devices
QString DutProfileDir();       // DUT profiles (INI files with a [PSU] section)
QString LimitsDir();           // limits profiles
QString PlansDir();            // test plans
QString ResultsDatabasePath(); // the results database file
QString ArchiveDir();          // archived result files and reports
QString ShippedDataDir();      // the shipped data, or empty when none is found

// The names of the shipped folders copied into the user's folders on first start.
QStringList ShippedFolderNames();

// In the user's folders: creates the configuration folder with its dev/, the data and the log
// folders, and copies every shipped file into the same place under the configuration folder
// where the user has none (a file the user has is never replaced). Beside the program it does nothing. Returns the
// problems met, one line each (empty when all went well); the program runs on regardless.
QStringList PrepareUserFolders();

// A few lines for --help and the about dialog: where the files of this run lie. `home` is
// written as "~" when `shortHome` is set.
QStringList DescribeFileLocations(bool shortHome);
