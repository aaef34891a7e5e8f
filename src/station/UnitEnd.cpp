/*
 * Ends a unit on the station in four stages. It judges the unit, writes its archive through a
 * TUnitOutbox, turns each archived unit into a results record and queues it, then sends the queue
 * to the results database. Units whose archive failed wait in Waiting, and records not yet queued
 * wait in Unqueued. Finish and ReadyForNext both call Flush first to retry these in order, so
 * earlier units are archived and queued before later ones. The database connection Db is made on
 * the first send and dropped when SetPlaces changes the database settings.
 */
#include "station/UnitEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "autotests/CompanionRecord.h"
#include "autotests/ResultFile.h"
#include "config/AppSettings.h"
#include "core/AppPaths.h"
#include "core/Errors.h"
#include "results/JudgedRecord.h"

namespace {

// A companion record far larger than any the program writes still takes part in the uid whole.
constexpr qint64 RecordBytesRead = 4 * 1024 * 1024;

// Reads at most `most` bytes from the start of the file. A file that cannot be opened, including
// an empty path, gives empty bytes.
QByteArray Head(const QString& path, qint64 most)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(most);
}

// Returns the absolute path of the first archived file with this ending, or empty. A request for
// ".json" skips files ending in ".judgement.json", which also end in ".json".
QString FileWithEnding(const TArchiveWrite& archive, const QString& ending)
{
    for (const QString& f : archive.Files)
        if (f.endsWith(ending) && (ending != QLatin1String(".json") || !f.endsWith(QLatin1String(".judgement.json"))))
            return QFileInfo(f).absoluteFilePath();
    return QString();
}

// The runs in memory judged against the limits profile in use; a profile that cannot be loaded
// leaves a judgement that says so (ERROR) rather than no unit at all.
TReportContent JudgedRuns()
{
    // The fallback report still points at ResultStore and carries the record of the results in
    // memory, with the exception's message as its one error.
    try {
        return CollectReport();
    } catch (const Exception& e) {
        TReportContent content;
        content.Date = QDateTime::currentDateTime();
        content.Store = &ResultStore;
        content.Judgement.Record = RecordOfResultsInMemory();
        content.Judgement.Dut = AppSettings.DutDescription;
        content.Judgement.Errors << e.Message;
        content.Judgement.Outcome = TOutcome::Error;
        return content;
    }
}

} // namespace

TStationPlaces StationPlacesFromSettings()
{
    TStationPlaces places;
    const QString archive = AppSettings.ArchiveFolder.trimmed();
    // A relative folder lies in the data folder, wherever the program was started from.
    places.ArchiveFolder = archive.isEmpty()                ? ArchiveDir()
                         : QDir::isRelativePath(archive) ? CurrentAppPaths().DataDir + archive
                                                         : archive;
    places.QueueFolder = CurrentAppPaths().DataDir + QStringLiteral("queue/");
    const TResultsSettings& r = AppSettings.Results;
    // Only "postgresql" uses the server fields. Any other driver setting leaves Driver unset and
    // uses the SQLite file at ResultsDatabasePath.
    if (r.Driver == QLatin1String("postgresql")) {
        places.Database.Driver = r.Driver;
        places.Database.Host = r.Host;
        places.Database.Port = r.Port;
        places.Database.Database = r.Database;
        places.Database.User = r.User;
    } else {
        places.Database.SqliteFile = ResultsDatabasePath();
    }
    return places;
}

TUnitEnd::TUnitEnd(TStationPlaces places) : Where(std::move(places)) {}

void TUnitEnd::SetPlaces(const TStationPlaces& places)
{
    // Db is reset only when a database field changes, so changing only the archive or queue folder
    // keeps the open connection. SendQueue makes a new one on its next call.
    const bool sameDb = places.Database.Driver == Where.Database.Driver && places.Database.SqliteFile == Where.Database.SqliteFile
                     && places.Database.Host == Where.Database.Host && places.Database.Port == Where.Database.Port
                     && places.Database.Database == Where.Database.Database && places.Database.User == Where.Database.User;
    if (!sameDb)
        Db.reset();
    Where = places;
}

// The queue folder is opened on each call, so the count reflects the folder as it is now.
int TUnitEnd::RecordsQueued() const { return TRecordQueue(Where.QueueFolder).Waiting(); }

TArchiveWrite TUnitEnd::Write(TOutgoing& unit, bool first, TArchiveUnit archiveUnit)
{
    // The callback keeps a raw pointer to the TOutgoing. Because the TOutgoing lives on the heap
    // behind a unique_ptr, the pointer stays valid when that unique_ptr moves into Waiting. Per
    // the outbox header, OnArchived runs once the unit is written, which makes Archived collect
    // its record.
    TOutgoing* out = &unit;
    unit.Outbox.OnArchived = [this, out](const TJudgement& judgement, const TArchiveWrite& archive) {
        Archived(*out, judgement, archive);
    };
    // With first set, the new unit is handed to the outbox. Otherwise the unit it already holds is
    // retried into the current archive folder, which SetPlaces may have changed.
    return first ? unit.Outbox.Finish(Where.ArchiveFolder, std::move(archiveUnit)) : unit.Outbox.Retry(Where.ArchiveFolder);
}

TUnitEndOutcome TUnitEnd::Finish(const TFinishedUnit& unit)
{
    TUnitEndOutcome outcome;
    // An archive still waiting from before goes first, so the folder keeps the units' order.
    QStringList earlier;
    Flush(earlier);

    // The runs are judged first and the plan's checks are added after, so a failed plan item or an
    // incomplete plan can overturn a passing run judgement. The station's serial then replaces the
    // record's.
    TReportContent report = JudgedRuns();
    report.Judgement = JudgeStationUnit(report.Judgement, unit.Plan);
    if (report.Judgement.Record)
        report.Judgement.Record->SerialNumber = unit.Serial;
    // Graphs, when set, is drawn from the final judgement, after the plan's checks.
    if (Graphs)
        report.Graphs = Graphs(report.Judgement);
    outcome.Judgement = report.Judgement;

    TArchiveUnit archiveUnit;
    archiveUnit.Serial = unit.Serial;
    archiveUnit.Start = unit.Plan.Start.isValid() ? unit.Plan.Start : QDateTime::currentDateTime();
    // Without a record in the judgement, the current result record is used; either way the serial
    // is set again.
    archiveUnit.Record = report.Judgement.Record ? *report.Judgement.Record : CurrentResultRecord();
    archiveUnit.Record.SerialNumber = unit.Serial;
    archiveUnit.Report = std::move(report);

    auto outgoing = std::make_unique<TOutgoing>();
    outgoing->Serial = unit.Serial;
    outgoing->PlanName = unit.PlanName;
    outgoing->Start = archiveUnit.Start;
    outgoing->End = unit.Plan.Finish.isValid() ? unit.Plan.Finish : QDateTime::currentDateTime();
    outcome.Archive = Write(*outgoing, true, std::move(archiveUnit));
    // A unit that could not be archived is kept in Waiting. Its record is made and queued only
    // when a later retry writes it.
    if (!outcome.Archive.Written) {
        outcome.Problems << QStringLiteral("The unit's files are not written: %1. They are kept until the archive folder can be written.")
                                .arg(outcome.Archive.Error);
        Waiting.push_back(std::move(outgoing));
    }
    QString queueWhy;
    // Queuing is tried only after a successful write. A queue failure Flush already reported has
    // the same text as queueWhy and is dropped, so it appears once.
    outcome.Recorded = outcome.Archive.Written && QueueUnqueued(&queueWhy);
    for (const QString& problem : earlier)
        if (problem != queueWhy)
            outcome.Problems << problem;
    if (outcome.Archive.Written && !outcome.Recorded)
        outcome.Problems << queueWhy;
    // Sending runs whatever happened above. A send error becomes a problem that gives the count of
    // records still waiting.
    outcome.Sent = SendQueue();
    if (!outcome.Sent.Error.isEmpty())
        outcome.Problems << QStringLiteral("Records wait to be sent to the results database (%1 waiting): %2")
                                .arg(outcome.Sent.Waiting)
                                .arg(outcome.Sent.Error);
    return outcome;
}

// Builds the unit's record from the paths of its archived files and its judgement; the start and
// end times come from the plan, not from the runs.
void TUnitEnd::Archived(const TOutgoing& unit, const TJudgement& judgement, const TArchiveWrite& archive)
{
    TRecordOrigin origin;
    origin.DataFile = FileWithEnding(archive, QStringLiteral(".dat"));
    origin.RecordFile = FileWithEnding(archive, QStringLiteral(".json"));
    origin.JudgementFile = FileWithEnding(archive, QStringLiteral(".judgement.json"));
    origin.ReportFile = FileWithEnding(archive, QStringLiteral(".pdf"));
    // The same uid as an import of these files would give: the unit is stored once either way.
    origin.Uid = ResultFileUid(Head(origin.DataFile, ResultFileSize), Head(origin.RecordFile, RecordBytesRead));
    origin.When = unit.Start.toUTC();
    origin.Plan = unit.PlanName;
    TUnitRecord record = UnitRecordOf(judgement, origin);
    record.Serial = unit.Serial;
    // The unit was tested from the plan's start to its end, whatever runs it held.
    record.Started = unit.Start.toUTC();
    record.Ended = unit.End.toUTC();
    // Records are queued by QueueUnqueued in the order they arrive here.
    Unqueued.push_back(record);
}

// Adds records front first and removes each only after Add succeeds. The first EResultsError stops
// the loop and sets why, keeping that record and all later ones in order for the next call.
bool TUnitEnd::QueueUnqueued(QString* why)
{
    TRecordQueue queue(Where.QueueFolder);
    while (!Unqueued.empty()) {
        try {
            queue.Add(Unqueued.front());
        } catch (const EResultsError& e) {
            *why = QStringLiteral("The unit's record is not queued for the results database: %1 It is kept until it can be.")
                       .arg(e.Message);
            return false;
        }
        Unqueued.erase(Unqueued.begin());
    }
    return true;
}

void TUnitEnd::Flush(QStringList& problems)
{
    // Waiting units are retried oldest first. The first failure stops the loop, so no later unit
    // is written before an earlier one.
    while (!Waiting.empty()) {
        const TArchiveWrite w = Write(*Waiting.front(), false);
        if (!w.Written) {
            problems << QStringLiteral("An earlier unit's files are still not written: %1").arg(w.Error);
            break;
        }
        Waiting.erase(Waiting.begin());
    }
    QString queueWhy;
    if (!QueueUnqueued(&queueWhy))
        problems << queueWhy;
}

// Returns true when Flush found no problem. A failed send is handed back in sent but does not
// block the next unit.
bool TUnitEnd::ReadyForNext(QString* why, TSendOutcome* sent)
{
    QStringList problems;
    Flush(problems);
    const TSendOutcome outcome = SendQueue();
    if (sent)
        *sent = outcome;
    if (why)
        *why = problems.join(u'\n');
    return problems.isEmpty();
}

// Db is created lazily from the current places and then reused; the queue folder is opened again
// for each send.
TSendOutcome TUnitEnd::SendQueue()
{
    if (!Db)
        Db = std::make_unique<TResultsDb>(Where.Database);
    return TRecordQueue(Where.QueueFolder).SendTo(*Db);
}
