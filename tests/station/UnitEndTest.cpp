// The end of a unit as a station and a command-line runner share it: the unit judged with its
// plan, archived, recorded once in the results database; a folder that cannot be written keeps
// the unit (and the next one from starting) until it is written; a database that cannot be
// reached keeps the records queued until the next send, and none is stored twice.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "autotests/ResultFile.h"
#include "autotests/ResultStore.h"
#include "config/AppSettings.h"
#include "station/UnitEnd.h"

namespace {

TFinishedUnit Unit(const QString& serial, TPlanEnd end = TPlanEnd::Completed)
{
    TFinishedUnit unit;
    unit.Serial = serial;
    unit.PlanName = "ATX line check";
    unit.Plan.End = end;
    unit.Plan.StepsDone = 1;
    unit.Plan.Start = QDateTime(QDate(2026, 5, 12), QTime(8, 15, 0));
    unit.Plan.Finish = unit.Plan.Start.addSecs(95);
    if (end != TPlanEnd::Completed) {
        unit.Plan.FailedStep = 2;
        unit.Plan.Message = "Step 2 of 3 (standby): the line to the stand was lost";
    }
    unit.Plan.Items.push_back(JudgePwrOk(TLimitsProfile(), 1, 200));
    return unit;
}

std::vector<TUnitSummary> Stored(const QString& dbFile)
{
    TResultsDbSettings settings;
    settings.SqliteFile = dbFile;
    TResultsDb db(settings);
    db.Open();
    return db.Units(TResultsFilter());
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(TPlanEnd)

class UnitEndTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

    TStationPlaces Places(const QString& archive = "archive", const QString& queue = "queue", const QString& db = "results.db") const
    {
        TStationPlaces places;
        places.ArchiveFolder = Fixture->Path(archive);
        places.QueueFolder = Fixture->Path(queue);
        places.Database.SqliteFile = Fixture->Path(db);
        return places;
    }
    // A file where a folder would have to be: nothing can be made under it.
    QString Blocker()
    {
        Fixture->WriteFile("blocked", "not a folder");
        return "blocked/sub";
    }

private slots:
    void init()
    {
        Fixture.emplace();
        // A unit of these tests holds no stand run: judged by a profile that requires none.
        QDir().mkpath(Fixture->Path("limits"));
        Fixture->WriteFile("limits/Plan only.ini", "[Profile]\nName=Plan only\nRequired=\n");
        AppSettings.DutDescription.LimitsProfile = "Plan only";
    }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    void UnitIsArchivedAndRecorded_data()
    {
        QTest::addColumn<TPlanEnd>("end");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("completed") << TPlanEnd::Completed << "PASS";
        QTest::newRow("line lost") << TPlanEnd::Failed << "ABORTED";
        QTest::newRow("stopped") << TPlanEnd::Stopped << "ABORTED";
    }
    void UnitIsArchivedAndRecorded()
    {
        QFETCH(TPlanEnd, end);
        QFETCH(QString, verdict);
        TUnitEnd unitEnd(Places());
        const TUnitEndOutcome out = unitEnd.Finish(Unit("SN-1", end));
        QVERIFY2(out.Problems.isEmpty(), qPrintable(out.Problems.join('\n')));
        QVERIFY(out.Archive.Written);
        QCOMPARE(out.Archive.Files.size(), 4);
        QVERIFY(out.Archive.Base.startsWith(Fixture->Path("archive/SN-1_20260512-081500")));
        QVERIFY(out.Recorded);
        QCOMPARE(out.Sent.Sent, 1);
        QCOMPARE(out.Sent.Waiting, 0);
        QVERIFY2(out.Judgement.Errors.isEmpty(), qPrintable(out.Judgement.Errors.join(" ")));
        QCOMPARE(OutcomeText(out.Judgement.Outcome), verdict);
        QVERIFY(out.Judgement.Phase("plan"));

        const std::vector<TUnitSummary> units = Stored(Fixture->Path("results.db"));
        QCOMPARE(units.size(), size_t(1));
        QCOMPARE(units[0].Serial, QString("SN-1"));
        QCOMPARE(units[0].Verdict, verdict);
        QCOMPARE(units[0].DataFile, out.Archive.Base + ".dat");
        QCOMPARE(units[0].ReportFile, out.Archive.Base + ".pdf");
        TResultsDbSettings settings;
        settings.SqliteFile = Fixture->Path("results.db");
        TResultsDb db(settings);
        db.Open();
        const std::optional<TUnitRecord> record = db.Unit(units[0].Uid);
        QVERIFY(record);
        QCOMPARE(record->Plan, QString("ATX line check"));
        QCOMPARE(record->Started, QDateTime(QDate(2026, 5, 12), QTime(8, 15, 0)).toUTC());
        QCOMPARE(record->Ended, QDateTime(QDate(2026, 5, 12), QTime(8, 16, 35)).toUTC());
        QCOMPARE(record->JudgementFile, out.Archive.Base + ".judgement.json");
        // The companion record carries the serial number the station was given.
        QVERIFY(Bytes(out.Archive.Base + ".json").contains("\"SN-1\""));
    }

    void UnwritableArchiveHoldsTheUnitAndTheNextOne()
    {
        FillRandomResults();
        const QByteArray unitBytes = ResultFileBytes();
        TUnitEnd unitEnd(Places(Blocker()));
        const TUnitEndOutcome out = unitEnd.Finish(Unit("SN-2"));
        QVERIFY(!out.Archive.Written);
        QVERIFY(!out.Recorded);
        QVERIFY(out.Problems.join(' ').contains("not written"));
        QVERIFY(unitEnd.ArchiveWaiting());
        QString why;
        QVERIFY(!unitEnd.ReadyForNext(&why));
        QVERIFY(why.contains("still not written"));
        QVERIFY(Stored(Fixture->Path("results.db")).empty());

        // The store goes on; once the folder is mended the waiting unit is written whole, with its
        // own results, and recorded; then the next unit may start.
        ClearResults();
        unitEnd.SetPlaces(Places());
        QVERIFY2(unitEnd.ReadyForNext(&why), qPrintable(why));
        QVERIFY(!unitEnd.ArchiveWaiting());
        const std::vector<TUnitSummary> units = Stored(Fixture->Path("results.db"));
        QCOMPARE(units.size(), size_t(1));
        QCOMPARE(units[0].Serial, QString("SN-2"));
        QCOMPARE(Bytes(units[0].DataFile), unitBytes);
    }

    void UnreachableDatabaseKeepsTheRecordsQueued()
    {
        TUnitEnd unitEnd(Places("archive", "queue", Blocker() + "/results.db"));
        const TUnitEndOutcome first = unitEnd.Finish(Unit("SN-3"));
        QVERIFY(first.Archive.Written);
        QVERIFY(first.Recorded);
        QCOMPARE(first.Sent.Sent, 0);
        QCOMPARE(first.Sent.Waiting, 1);
        QVERIFY(first.Problems.join(' ').contains("wait to be sent"));
        // The next unit may start: its archive and record are safe on the station.
        QString why;
        QVERIFY2(unitEnd.ReadyForNext(&why), qPrintable(why));
        const TUnitEndOutcome second = unitEnd.Finish(Unit("SN-4"));
        QCOMPARE(second.Sent.Waiting, 2);
        QCOMPARE(unitEnd.RecordsQueued(), 2);

        // The database is back: both are sent, oldest first, each once.
        unitEnd.SetPlaces(Places());
        TSendOutcome sent;
        QVERIFY2(unitEnd.ReadyForNext(&why, &sent), qPrintable(why));
        QCOMPARE(sent.Sent, 2);
        QCOMPARE(unitEnd.RecordsQueued(), 0);
        QCOMPARE(unitEnd.SendQueue().Sent, 0);
        QStringList serials;
        for (const TUnitSummary& u : Stored(Fixture->Path("results.db")))
            serials << u.Serial;
        serials.sort();
        QCOMPARE(serials, QStringList({"SN-3", "SN-4"}));
    }

    void UnwritableQueueKeepsTheRecordInMemory()
    {
        TUnitEnd unitEnd(Places("archive", Blocker()));
        const TUnitEndOutcome out = unitEnd.Finish(Unit("SN-5"));
        QVERIFY(out.Archive.Written);
        QVERIFY(!out.Recorded);
        QVERIFY(out.Problems.join(' ').contains("not queued"));
        QCOMPARE(unitEnd.RecordsUnqueued(), 1);
        QString why;
        QVERIFY(!unitEnd.ReadyForNext(&why));

        unitEnd.SetPlaces(Places());
        QVERIFY2(unitEnd.ReadyForNext(&why), qPrintable(why));
        QCOMPARE(unitEnd.RecordsUnqueued(), 0);
        const std::vector<TUnitSummary> units = Stored(Fixture->Path("results.db"));
        QCOMPARE(units.size(), size_t(1));
        QCOMPARE(units[0].Serial, QString("SN-5"));
    }

    // A caller that goes on although a unit waits loses neither unit.
    void TwoWaitingUnitsAreBothKept()
    {
        TUnitEnd unitEnd(Places(Blocker()));
        QVERIFY(!unitEnd.Finish(Unit("SN-6")).Archive.Written);
        QVERIFY(!unitEnd.Finish(Unit("SN-7")).Archive.Written);
        unitEnd.SetPlaces(Places());
        QString why;
        QVERIFY2(unitEnd.ReadyForNext(&why), qPrintable(why));
        QStringList serials;
        for (const TUnitSummary& u : Stored(Fixture->Path("results.db")))
            serials << u.Serial;
        serials.sort();
        QCOMPARE(serials, QStringList({"SN-6", "SN-7"}));
    }
};

TARVIK_TEST(UnitEndTest)
#include "UnitEndTest.moc"
