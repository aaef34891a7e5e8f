#pragma once
// The station's way to the results database. Each tested unit's record is first written into a
// queue folder (one JSON file per record, written atomically), then sent; it leaves the queue only
// once the database has it. A shared server that is away keeps the records waiting, oldest first,
// until the next send finds it back. A record sent again after a lost answer is not stored twice:
// the database keeps one record per uid.

#include <QString>

#include "results/ResultsDb.h"

struct TSendOutcome {
    int Sent = 0;      // records the database has taken in this send
    int Waiting = 0;   // records still in the queue
    QString Error;     // why the send stopped; empty when the queue was emptied
};

class TRecordQueue {
public:
    explicit TRecordQueue(QString folder);

    // Puts a record into the queue. Throws EResultsError when it cannot be written (a full disk,
    // a folder that cannot be made): the caller still holds the record.
    void Add(const TUnitRecord& record);

    // How many records wait.
    int Waiting() const;

    // Sends the waiting records, oldest first, opening the database when it is not open. Stops at
    // the first record the database does not take and leaves it and the rest waiting. A file that
    // is not a record is set aside as NAME.bad and named in the outcome's error.
    TSendOutcome SendTo(TResultsDb& db);

private:
    QStringList Files() const;
    QString Folder;
};
