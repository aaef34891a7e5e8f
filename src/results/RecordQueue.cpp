/*
 * Keeps unit records as JSON files in a folder until a database takes them. Add writes one file
 * per record, named by the UTC moment of queuing and the record's uid. SendTo reads the files in
 * name order, stores each one and deletes it only after Store returns, so a failure anywhere
 * leaves the file for the next send. Files that do not parse as a record are renamed aside and
 * reported.
 */
#include "results/RecordQueue.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

TRecordQueue::TRecordQueue(QString folder) : Folder(std::move(folder)) {}

// Files set aside end in ".bad" and no longer match the pattern.
QStringList TRecordQueue::Files() const
{
    // The names begin with the moment the record was queued, so their order is the queue's.
    return QDir(Folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

int TRecordQueue::Waiting() const { return int(Files().size()); }

void TRecordQueue::Add(const TUnitRecord& record)
{
    if (!QDir().mkpath(Folder))
        throw EResultsError(QStringLiteral("The results queue folder %1 cannot be made.").arg(Folder));
    // The time is fixed width down to the millisecond, so names sort as time does. The uid keeps
    // apart two records queued in the same millisecond.
    const QString name = QStringLiteral("%1_%2.json")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")),
                                  record.Uid);
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never meets half
    // a record.
    QSaveFile file(QDir(Folder).filePath(name));
    const QByteArray text = QJsonDocument(RecordToJson(record)).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EResultsError(QStringLiteral("The record of %1 cannot be queued in %2: %3")
                                .arg(record.Serial, Folder, file.errorString()));
}

TSendOutcome TRecordQueue::SendTo(TResultsDb& db)
{
    TSendOutcome outcome;
    QStringList badFiles;
    try {
        // A failing Open throws into the catch below and becomes the outcome's error, with every
        // file still waiting.
        if (!db.IsOpen() && !Files().isEmpty())
            db.Open();
        for (const QString& name : Files()) {
            const QString path = QDir(Folder).filePath(name);
            QFile file(path);
            QJsonParseError error{};
            const QJsonDocument json =
                file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
            file.close();
            TUnitRecord record;
            try {
                if (!json.isObject())
                    throw EResultsError(QStringLiteral("not a record"));
                record = RecordFromJson(json.object());
            } catch (const EResultsError&) {
                // With the new suffix the file leaves the *.json listing, so later sends skip it.
                QFile::rename(path, path + QStringLiteral(".bad"));
                badFiles << name;
                continue;
            }
            // A throw here stops the loop with this file and all later ones still queued.
            db.Store(record);  // false: the database had it from an earlier send
            // If removal fails, the database already holds the record. The next send gets false
            // from Store for the same uid and removes the file then.
            if (!QFile::remove(path))
                throw EResultsError(QStringLiteral("The sent record %1 cannot be taken out of the queue.").arg(path));
            ++outcome.Sent;
        }
    } catch (const EResultsError& failure) {
        outcome.Error = failure.Message;
        // A server gone away leaves a connection that cannot be trusted: the next send opens anew.
        db.Close();
    }
    // Files set aside are reported even when the send also stopped on an error; they are joined
    // after it.
    if (!badFiles.isEmpty()) {
        const QString bad = QStringLiteral("Set aside as not a record: %1").arg(badFiles.join(QLatin1String(", ")));
        outcome.Error = outcome.Error.isEmpty() ? bad : outcome.Error + u' ' + bad;
    }
    outcome.Waiting = Waiting();
    return outcome;
}
