/*
 * Runs the shared results database against a real PostgreSQL server that each test starts in init
 * and drops in cleanup. Shared points a TResultsDb at that server's socket folder, and Unit makes
 * numbered units for one station. The tests cover four cases: the report tool importing the same
 * files twice, two threads writing to a fresh database at once, day sums checked against row
 * statistics, and a database taken back to its first schema and reopened. The last test stops and
 * restarts the server while a TRecordQueue keeps units on disk, then checks that they all arrive
 * once and in order.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "PostgresServer.h"
#include "ReportTool.h"
#include "StatisticsCases.h"
#include "TestRegistry.h"
#include "results/RecordQueue.h"
#include "results/ResultsDb.h"

// The shared results database on a real PostgreSQL server, started by the test itself.
class ResultsServerTest : public QObject {
    Q_OBJECT
    std::optional<TPostgresServer> Server;

    static TResultsDbSettings Shared(const TPostgresServer& server)
    {
        // The host is the server's socket folder rather than a network name, so the connection
        // goes through the local socket the test server opened.
        TResultsDbSettings settings;
        settings.Driver = "postgresql";
        settings.Host = server.SocketFolder();
        settings.Database = TPostgresServer::Database();
        settings.User = TPostgresServer::User();
        return settings;
    }

    static TUnitRecord Unit(const QString& station, int n)
    {
        TUnitRecord record;
        record.Uid = NewRecordUid();
        // The serial pads n to four digits, so station "A" with n = 7 gives "A-0007".
        record.Serial = QString("%1-%2").arg(station).arg(n, 4, 10, QChar('0'));
        record.Model = "ATX-650";
        record.Station = station;
        // Each unit starts n minutes after the same fixed moment, so start times grow with n and a
        // newest-first list reverses the order of recording.
        record.Started = QDateTime(QDate(2026, 12, 1), QTime(8, 0), QTimeZone::utc()).addSecs(n * 60);
        record.Ended = record.Started.addSecs(300);
        // Every seventh unit fails, counting from n = 0, so 0, 7, 14 … fail.
        record.Verdict = n % 7 == 0 ? "FAIL" : "PASS";
        // The +12V1 value moves by 0.0001 per unit so the statistics over many units have a
        // spread.
        record.Items = {{"voltage", "+12V1", 12.0 + n * 1e-4, 11.16, 12.6, "PASS"},
                        {"voltage", "+5V", 5.0, 4.75, 5.25, "PASS"}};
        return record;
    }

private slots:
    void init()
    {
        // A new server for every test, so no test sees rows another one stored; cleanup resets the
        // optional and so destroys it.
        Server.emplace();
        QVERIFY2(Server->Start(), qPrintable(Server->Error()));
    }
    void cleanup() { Server.reset(); }

    // Result files imported by tarvik-report into the shared server, each unit once.
    void ImportedByTheReportTool()
    {
        QTemporaryDir files;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(files.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QByteArray failing = ReportTool::GoodFile();
        // The good file with one cross-load value changed to 12.61; the yield check below expects
        // this file's unit to be the one that did not pass.
        ResultBytes::PutFloat(failing, ResultBytes::CrossLoadOffset(4, 11999), 12.61f);
        QVERIFY(write("good.dat", ReportTool::GoodFile()) && write("failing.dat", failing));
        // The same server as a connection string for the tool: database name, socket folder as
        // host, and user.
        const QString address = QString("postgresql:///%1?host=%2&user=%3")
                                    .arg(TPostgresServer::Database(), Server->SocketFolder(), TPostgresServer::User());
        const QStringList arguments{"--db", address, files.filePath("good.dat"), files.filePath("failing.dat")};
        const ReportTool::TToolRun first = ReportTool::RunTool(arguments);
        QVERIFY2(first.ExitCode == 0, qPrintable(first.Stderr));
        // The second run over the same two files must still succeed, and must report each unit as
        // already stored instead of adding it again.
        const ReportTool::TToolRun second = ReportTool::RunTool(arguments);
        QCOMPARE(second.ExitCode, 0);
        QCOMPARE(second.Stderr.count("already in the database, not stored again"), 2);

        TResultsDb db(Shared(*Server));
        db.Open();
        const std::vector<TUnitSummary> units = db.Units(TResultsFilter());
        // Two units, not four: the second import added nothing.
        QCOMPARE(units.size(), size_t(2));
        const TYield yield = db.Yield(TResultsFilter());
        QCOMPARE(yield.Units, 2);
        QCOMPARE(yield.Passed, 1);
    }

    void TwoStationsWritingAtOnce()
    {
        // Both open a fresh database at the same moment (one of them makes the schema) and then
        // store their units side by side.
        constexpr int perStation = 60;
        // Both threads add to these counts, so the counter is atomic and the failure list is
        // guarded by the mutex.
        std::atomic<int> stored{0};
        QStringList failures;
        std::mutex failuresLock;
        const auto station = [&](const QString& name) {
            try {
                TResultsDb db(Shared(*Server));
                db.Open();
                for (int n = 0; n < perStation; ++n)
                    stored += db.Store(Unit(name, n)) ? 1 : 0;
            } catch (const EResultsError& error) {
                std::lock_guard lock(failuresLock);
                // An EResultsError in either thread is collected here and reported after the join,
                // since QVERIFY cannot end the test from another thread.
                failures << error.Message;
            }
        };
        std::thread a(station, QStringLiteral("A"));
        std::thread b(station, QStringLiteral("B"));
        a.join();
        b.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QCOMPARE(stored.load(), 2 * perStation);
        TResultsDb db(Shared(*Server));
        db.Open();
        // The schema one of the two threads created must be the latest, with no half-made version
        // left by the race.
        QCOMPARE(db.SchemaVersion(), TResultsDb::LatestSchemaVersion());
        QCOMPARE(db.Units({}, 10000).size(), size_t(2 * perStation));
        const TYield yield = db.Yield({});
        QCOMPARE(yield.Units, 2 * perStation);
        // From n = 0 to 59, nine values are multiples of 7 ((60 + 6) / 7 = 9), so each station
        // passes 51 units and the two pass 102.
        QCOMPARE(yield.Passed, 2 * (perStation - (perStation + 6) / 7));
        // Each unit has both items, so the first item's statistics count every one of the 120
        // units.
        QCOMPARE(db.Statistics({}).at(0).Count, 2 * perStation);
    }

    // The day sums on the server add up to what its rows give, filter by filter (one server for
    // all of them: starting one takes a while).
    void StatisticsAddedUpByDayAreThoseOfTheRows()
    {
        TResultsDb db(Shared(*Server));
        db.Open();
        for (const TUnitRecord& unit : StatisticsCases::Units())
            QVERIFY(db.Store(unit));
        for (const StatisticsCases::TFilterCase& filterCase : StatisticsCases::Filters()) {
            const std::vector<TItemStatistics> rows = db.RowStatistics(filterCase.Filter);
            // Only the filter on a model that does not exist may give no rows; every other case
            // must match stored data, or the comparison below would prove nothing.
            QVERIFY2(rows.empty() == (filterCase.Filter.Model == "no such model"), filterCase.Name);
            QString difference;
            QVERIFY2(StatisticsCases::SameStatistics(db.Statistics(filterCase.Filter), rows, difference),
                     qPrintable(QString("%1: %2").arg(filterCase.Name, difference)));
        }
    }

    // A server database of the schema before the day sums: opening it adds them from its rows.
    void ADatabaseOfThePreviousSchemaGivesTheSameStatistics()
    {
        {
            TResultsDb db(Shared(*Server));
            db.Open();
            for (const TUnitRecord& unit : StatisticsCases::Units())
                QVERIFY(db.Store(unit));
        }
        {
            // A separately named connection, so that removing it later does not affect the default
            // connection.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QPSQL", "raw");
            raw.setHostName(Server->SocketFolder());
            raw.setDatabaseName(TPostgresServer::Database());
            raw.setUserName(TPostgresServer::User());
            QVERIFY(raw.open());
            // What the second version adds, taken away again.
            QVERIFY(QSqlQuery(raw).exec("DROP TABLE item_days"));
            QVERIFY(QSqlQuery(raw).exec("DROP INDEX units_filter"));
            // With the rows above version 1 gone, the database looks like one of the first schema.
            QVERIFY(QSqlQuery(raw).exec("DELETE FROM schema_version WHERE version > 1"));
            raw.close();
        }
        // Removed only after the block has closed the connection and `raw` has gone out of scope,
        // because Qt warns when a connection still in use is removed.
        QSqlDatabase::removeDatabase("raw");
        TResultsDb db(Shared(*Server));
        db.Open();
        // Opening it must upgrade it to the latest version and rebuild the day sums from the
        // stored rows.
        QCOMPARE(db.SchemaVersion(), TResultsDb::LatestSchemaVersion());
        for (const StatisticsCases::TFilterCase& filterCase : StatisticsCases::Filters()) {
            QString difference;
            QVERIFY2(StatisticsCases::SameStatistics(db.Statistics(filterCase.Filter), db.RowStatistics(filterCase.Filter),
                                                     difference),
                     qPrintable(QString("%1: %2").arg(filterCase.Name, difference)));
        }
    }

    void AServerAwayWhileAStationRecords()
    {
        QTemporaryDir dir;
        TRecordQueue queue(dir.filePath("queue"));
        TResultsDb db(Shared(*Server));
        QStringList serials;
        const auto record = [&](int n) {
            const TUnitRecord unit = Unit("A", n);
            serials << unit.Serial;
            queue.Add(unit);
            // Every unit is queued first and then the whole queue is sent, so a send that fails
            // leaves the unit waiting on disk.
            return queue.SendTo(db);
        };
        for (int n = 0; n < 3; ++n)
            QCOMPARE(record(n).Waiting, 0);
        QVERIFY2(Server->Stop(), qPrintable(Server->Error()));
        for (int n = 3; n < 6; ++n) {
            const TSendOutcome outcome = record(n);
            QCOMPARE(outcome.Sent, 0);
            // Each failed send adds one unit to the queue: 1 waiting after n = 3, 2 after n = 4, 3
            // after n = 5.
            QCOMPARE(outcome.Waiting, n - 2);
            QVERIFY(!outcome.Error.isEmpty());
        }
        QVERIFY2(Server->Start(), qPrintable(Server->Error()));
        const TSendOutcome back = record(6);
        QVERIFY2(back.Error.isEmpty(), qPrintable(back.Error));
        // Once the server is back, the three queued units and the new one go out together: 4 sent.
        QCOMPARE(back.Sent, 4);
        QCOMPARE(back.Waiting, 0);
        // Everything there, once, in order.
        QStringList stored;
        for (const TUnitSummary& unit : db.Units({}))
            stored.prepend(unit.Serial);
        QCOMPARE(stored, serials);
    }
};

TARVIK_TEST(ResultsServerTest)
#include "ResultsServerTest.moc"
