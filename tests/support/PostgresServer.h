#pragma once
// A real PostgreSQL server of the test's own: a fresh cluster in a temporary folder, listening
// only on a Unix socket in that folder, trusted for the user "tarvik". The server refuses to run
// as root, so under root it runs as the system's "postgres" user. Stopped and its folder removed
// when the object goes.

#include <QString>
#include <QTemporaryDir>

class TPostgresServer {
public:
    TPostgresServer();
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    // Makes the cluster and starts the server; false with Error() saying why.
    bool Start();
    // Stops the server (fast: open connections are cut); the cluster stays for a later Start.
    bool Stop();
    QString Error() const { return Failure; }

    // Where a client connects: the socket's folder as the host name, the user and a database.
    QString SocketFolder() const;
    static QString User() { return QStringLiteral("tarvik"); }
    static QString Database() { return QStringLiteral("postgres"); }

private:
    bool Run(const QString& program, const QStringList& arguments);
    QTemporaryDir Folder;
    QString Bin;          // the server's programs
    QString Failure;
    bool Initialized = false;
    bool Running = false;
};
