#pragma once
// The end of a unit on a line station, the same for the window's Station page and for a
// command-line runner: what happens once a plan has ended (completed, stopped, or at a step that
// could not go on).
//
//   1. the runs in memory are judged (JudgeUnit, against the limits profile in use) and the plan's
//      own checks are added (JudgeStationUnit): the unit's judgement;
//   2. the unit's result file, companion record, JSON judgement and PDF go into the archive
//      folder (TUnitOutbox: a folder that cannot be written keeps the unit in memory);
//   3. once archived, the unit's record is made (UnitRecordOf) and put into the record queue;
//   4. the queue is sent to the results database (SQLite by default, or the line's PostgreSQL
//      server): a server that is away leaves the records queued for the next send.
//
// Before the next unit starts, ReadyForNext() writes an archive that is still waiting, queues a
// record that could not be queued and sends the queue; while an archive or a record still waits
// the next unit must not start. Nothing here knows a window: the graphs of the PDF come from a
// hook the caller may set.
//
//   TUnitEnd end(places);
//   end.Graphs = [](const TJudgement& j) { return PaintReportGraphs(&j); };  // optional
//   QString why;
//   if (!end.ReadyForNext(&why)) { ... say why, do not start ... }
//   ... ClearResults(), run the plan (TPlanExecutor) ...
//   const TUnitEndOutcome out = end.Finish(unit);   // out.Judgement.Outcome, out.Archive, ...

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "report/TestReport.h"
#include "report/Verdicts.h"
#include "results/RecordQueue.h"
#include "results/ResultsDb.h"
#include "station/PlanExecutor.h"
#include "station/StationUnit.h"

// Where a station keeps what it makes.
struct TStationPlaces {
    QString ArchiveFolder;         // the units' files
    QString QueueFolder;           // records waiting for the database
    TResultsDbSettings Database;   // where the records go
};

// The places the settings name: the archive folder of [Station] (empty: ArchiveDir(); a relative
// one lies in the data folder), the
// database of [Results] (sqlite at ResultsDatabasePath() unless it names a PostgreSQL server),
// and the queue folder beside the archive's default place ("queue/" in the data folder).
TStationPlaces StationPlacesFromSettings();

// A unit whose plan has ended. Its runs are the results in memory (ResultStore and the record
// of the session) when Finish is called.
struct TFinishedUnit {
    QString Serial;
    QString PlanName;
    TPlanResult Plan;
};

struct TUnitEndOutcome {
    TJudgement Judgement;        // the unit's: its runs and the plan's checks
    TArchiveWrite Archive;       // Written, or Error saying why not (the unit then waits)
    bool Recorded = false;       // its record is in the queue
    TSendOutcome Sent;           // the send of the queue after it
    QStringList Problems;        // what did not go as it should, one line each (empty: all went well)
};

class TUnitEnd {
public:
    explicit TUnitEnd(TStationPlaces places);
    TUnitEnd(const TUnitEnd&) = delete;
    TUnitEnd& operator=(const TUnitEnd&) = delete;

    // Settings changed: later writes and sends go to the new places (a waiting unit included).
    void SetPlaces(const TStationPlaces& places);
    const TStationPlaces& Places() const { return Where; }

    // The graphs of the unit's PDF report; unset: a report without graphs.
    std::function<QList<TReportGraph>(const TJudgement&)> Graphs;

    // Judges, archives, records and sends the unit whose plan has just ended.
    TUnitEndOutcome Finish(const TFinishedUnit& unit);

    // Before the next unit: the waiting archive written, the waiting records queued, the queue
    // sent. False, with why, while an archive or a record still waits: the next unit must not
    // start. A database that cannot be reached does not stop it (the records wait in the queue),
    // but `sent` says so.
    bool ReadyForNext(QString* why, TSendOutcome* sent = nullptr);

    // Sends the queued records to the database now.
    TSendOutcome SendQueue();

    bool ArchiveWaiting() const { return !Waiting.empty(); }
    // Records made but not yet queued (the queue folder could not be written).
    int RecordsUnqueued() const { return int(Unqueued.size()); }
    int RecordsQueued() const;

private:
    bool QueueUnqueued(QString* why);
    // Writes the waiting archives and queues the waiting records; what still waits goes to `problems`.
    void Flush(QStringList& problems);

    // A unit on its way to the archive, with what its record needs beyond its judgement.
    struct TOutgoing {
        TUnitOutbox Outbox;
        QString Serial, PlanName;
        QDateTime Start, End;
    };
    void Archived(const TOutgoing& unit, const TJudgement& judgement, const TArchiveWrite& archive);
    TArchiveWrite Write(TOutgoing& unit, bool first, TArchiveUnit archiveUnit = {});

    TStationPlaces Where;
    // Units whose archive is not written yet, oldest first (one, unless a caller went on anyway).
    std::vector<std::unique_ptr<TOutgoing>> Waiting;
    std::unique_ptr<TResultsDb> Db;
    std::vector<TUnitRecord> Unqueued;
};
