/*
 * Runs a throwaway PostgreSQL server for tests. The constructor finds the newest installed server
 * programs. Start creates a cluster in the temporary folder once with initdb, then launches it
 * with pg_ctl. Stop shuts it down fast, and the destructor calls Stop. Every server program goes
 * through Run, which under root wraps the command in setpriv to switch to the postgres account,
 * and puts the merged output into Failure when it fails. Initialized and Running make repeated
 * calls harmless: a second Start reuses the existing cluster, and a second Stop does nothing.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The newest server installed the Debian way (/usr/lib/postgresql/<version>/bin).
QString ServerBin()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts the version folders numerically from highest to lowest, so "16" comes before "9" where
    // a text sort would put it after. A name that is not a number converts to 0 and sorts last.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        // A version folder without initdb is skipped, and the first folder that has one wins.
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    // Empty means no server was found; Start reports that as its failure.
    return QString();
}

// The account the server runs under when the tests run as root.
const passwd* ServerAccount() { return geteuid() == 0 ? getpwnam("postgres") : nullptr; }
} // namespace

TPostgresServer::TPostgresServer() : Bin(ServerBin()) {}

TPostgresServer::~TPostgresServer() { Stop(); }

QString TPostgresServer::SocketFolder() const { return Folder.filePath(QStringLiteral("socket")); }

bool TPostgresServer::Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Under root, setpriv sets the real and effective user and group to postgres and clears the
    // extra groups. The server program becomes setpriv's last own argument, and the program's
    // arguments follow it.
    if (const passwd* account = ServerAccount()) {
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(account->pw_uid),
                                         QStringLiteral("--regid=%1").arg(account->pw_gid), QStringLiteral("--clear-groups"),
                                         Bin + u'/' + program} +
                             arguments);
    } else {
        process.setProgram(Bin + u'/' + program);
        process.setArguments(arguments);
    }
    process.start();
    // A run that takes more than 120 s, crashes or exits non-zero counts as failed. Because the
    // channels are merged, the error text holds both stdout and stderr.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        Failure = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool TPostgresServer::Start()
{
    if (Running)
        return true;
    if (Bin.isEmpty()) {
        Failure = QStringLiteral("no PostgreSQL server is installed (scripts/setup installs the package postgresql)");
        return false;
    }
    // This is checked before any folder is touched, so a failed root setup leaves nothing half
    // made.
    if (geteuid() == 0 && !ServerAccount()) {
        Failure = QStringLiteral("running as root, and there is no user 'postgres' to run the server as");
        return false;
    }
    // initdb runs only once per object, so a Start after Stop goes straight to pg_ctl on the
    // existing data folder.
    if (!Initialized) {
        if (!Folder.isValid()) {
            Failure = QStringLiteral("no temporary folder");
            return false;
        }
        // The server's account must reach its folders.
        QDir(Folder.path()).mkdir(QStringLiteral("socket"));
        ::chmod(QFile::encodeName(Folder.path()).constData(), 0755);
        // Both the temporary folder and the socket folder must belong to the server account so it
        // can create its data and socket there. The chmod to 0755 above lets that account reach
        // the folder.
        if (const passwd* account = ServerAccount()) {
            for (const QString& path : {Folder.path(), SocketFolder()})
                if (::chown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) != 0) {
                    Failure = QStringLiteral("cannot hand %1 to the user postgres").arg(path);
                    return false;
                }
        }
        // "-A trust" lets clients connect without a password. "--no-sync" skips flushing the new
        // cluster to disk, which makes setup faster.
        if (!Run(QStringLiteral("initdb"), {QStringLiteral("-D"), Folder.filePath(QStringLiteral("data")),
                                            QStringLiteral("-U"), User(), QStringLiteral("-A"), QStringLiteral("trust"),
                                            QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
            return false;
        Initialized = true;
    }
    // "-k" puts the socket in our folder, an empty listen_addresses turns off TCP, and "-F" turns
    // off fsync.
    const QString options = QStringLiteral("-k %1 -c listen_addresses= -F").arg(SocketFolder());
    // "-w" with "-t 60" waits up to 60 s for the server to accept connections, so Running is set
    // only once the server is ready.
    if (!Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), Folder.filePath(QStringLiteral("data")),
                                        QStringLiteral("-l"), Folder.filePath(QStringLiteral("server.log")),
                                        QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"),
                                        QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    Running = true;
    return true;
}

bool TPostgresServer::Stop()
{
    if (!Running)
        return true;
    // Running is cleared before the stop attempt, so after a failed stop neither a later Stop nor
    // the destructor tries again. The result is pg_ctl's.
    Running = false;
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), Folder.filePath(QStringLiteral("data")),
                                          QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                                          QStringLiteral("stop")});
}
