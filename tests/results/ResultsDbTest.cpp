/*
 * Tests the results database on SQLite files in a temporary folder, and the queue that holds
 * records until a database takes them. A record stored once comes back by uid, equal to what was
 * sent but with its items sorted; sending it again adds nothing. Lists, yield, per-item statistics
 * and Cpk are computed under filters. A database of the first schema is migrated to the latest on
 * opening, and a database of a newer schema is refused. init empties the folder before each test,
 * so no test sees another's files.
 */
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cmath>

#include "StatisticsCases.h"
#include "TestRegistry.h"
#include "results/RecordQueue.h"
#include "results/ResultsDb.h"

namespace {
// November days at a chosen time in UTC; later days sort after earlier ones whatever the local
// zone.
QDateTime At(int day, int hour = 8, int minute = 0)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, minute), QTimeZone::utc());
}

// Each call draws a new uid, so two units with the same serial, such as a retest, are stored as
// two records. Ended is 600 s, ten minutes, after Started.
TUnitRecord Unit(const QString& serial, const QString& verdict, const QDateTime& started,
                 std::vector<TRecordItem> items = {}, const QString& model = "ATX-650")
{
    TUnitRecord record;
    record.Uid = NewRecordUid();
    record.Serial = serial;
    record.Model = model;
    record.Vendor = "Tarvik";
    record.Station = "LINE1-A";
    record.Operator = "anna";
    record.Plan = "full.ini";
    record.LimitsProfile = "ATX 3.x";
    record.Started = started;
    record.Ended = started.addSecs(600);
    record.Verdict = verdict;
    record.DataFile = serial + ".dat";
    record.Items = std::move(items);
    return record;
}

// A measured +12V1 voltage item with both limits, 11.16 and 12.6; the statistics and Cpk checks
// below rely on these two limits.
TRecordItem Deviation(double volts, const QString& verdict = "PASS")
{
    return {"voltage", "+12V1", volts, 11.16, 12.6, verdict};
}
} // namespace

class ResultsDbTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Points the database at a file in this test's temporary folder; a name with a folder part
    // that does not exist makes opening fail.
    TResultsDbSettings Sqlite(const QString& name = "results.db")
    {
        TResultsDbSettings settings;
        settings.SqliteFile = Dir.filePath(name);
        return settings;
    }

private slots:
    // Runs before each test: the comma joins two calls, the first removing the folder with its
    // databases and queue files, the second making it again empty.
    void init() { QDir(Dir.path()).removeRecursively(), QDir().mkpath(Dir.path()); }

    void OpeningMakesTheSchemaOnceAndKeepsWhatIsStored()
    {
        // Three items test what storing keeps: a ripple with no value and no lower limit, and a
        // pwrok item with no upper limit.
        TUnitRecord record = Unit("SN001", "FAIL", At(2),
                                  {Deviation(12.01), {"ripple", "+5V", std::nullopt, std::nullopt, 50, "NOT_MEASURED"},
                                   {"pwrok", "", 180, 100, std::nullopt, "PASS"}});
        {
            // The block closes the first connection before the same file is opened again.
            TResultsDb db(Sqlite());
            db.Open();
            QCOMPARE(db.SchemaVersion(), TResultsDb::LatestSchemaVersion());
            QVERIFY(db.Store(record));
        }
        QVERIFY(QFile::exists(Dir.filePath("results.db")));
        TResultsDb db(Sqlite());
        db.Open();  // a second opening migrates nothing and loses nothing
        QCOMPARE(db.SchemaVersion(), TResultsDb::LatestSchemaVersion());
        const std::optional<TUnitRecord> back = db.Unit(record.Uid);
        QVERIFY(back);
        // Items come back sorted by item, then rail: pwrok, ripple, voltage. So index 1 is the
        // ripple item, the unmeasured one.
        QCOMPARE(RecordToJson(*back), RecordToJson([&] {
                     TUnitRecord sorted = record;  // items come back ordered by item and rail
                     std::sort(sorted.Items.begin(), sorted.Items.end(), [](const auto& a, const auto& b) {
                         return std::tie(a.Item, a.Rail) < std::tie(b.Item, b.Rail);
                     });
                     return sorted;
                 }()));
        QVERIFY(!back->Items[1].Value);  // not measured stays not measured, never 0
    }

    void ARecordSentTwiceIsStoredOnce()
    {
        TResultsDb db(Sqlite());
        db.Open();
        const TUnitRecord record = Unit("SN002", "PASS", At(3), {Deviation(12.0), Deviation(12.1)});
        // A second Store of the same uid returns false and adds no unit and no item rows.
        QVERIFY(db.Store(record));
        QVERIFY(!db.Store(record));
        QCOMPARE(db.Units({}).size(), size_t(1));
        QCOMPARE(db.Unit(record.Uid)->Items.size(), size_t(2));
        // Both Deviation items share item and rail, so they make one statistic that counts two
        // values.
        QCOMPARE(db.Statistics({}).at(0).Count, 2);
    }

    void ADatabaseOfANewerProgramIsRefused()
    {
        {
            TResultsDb db(Sqlite());
            db.Open();
        }
        {
            // A separate connection writes version 99 past TResultsDb. The block ends the
            // QSqlDatabase object before removeDatabase, because Qt wants no object of a
            // connection left when it is removed.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(Dir.filePath("results.db"));
            QVERIFY(raw.open());
            QVERIFY(QSqlQuery(raw).exec("INSERT INTO schema_version (version) VALUES (99)"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        TResultsDb db(Sqlite());
        // Open must throw EResultsError naming the stored version, and leave the database closed.
        try {
            db.Open();
            QFAIL("opened");
        } catch (const EResultsError& error) {
            QVERIFY2(error.Message.contains("schema version 99"), qPrintable(error.Message));
        }
        QVERIFY(!db.IsOpen());
    }

    void FiltersNarrowTheUnits_data()
    {
        QTest::addColumn<TResultsFilter>("filter");
        QTest::addColumn<QStringList>("serials");  // newest first
        TResultsFilter all;
        // Newest first by start: B_7 on day 5, A%2 on day 4, SN3 on day 3 at 23:59, then SN2 and
        // SN1.
        QTest::newRow("all") << all << QStringList{"B_7", "A%2", "SN3", "SN2", "SN1"};
        TResultsFilter range;
        range.From = At(2);
        range.To = At(4);
        // SN2 starts exactly at From and is kept; A%2 starts exactly at To, day 4 at 8:00, and is
        // left out.
        QTest::newRow("from inclusive, to exclusive") << range << QStringList{"SN3", "SN2"};
        TResultsFilter model;
        model.Model = "SFX-450";
        QTest::newRow("model") << model << QStringList{"B_7", "SN3"};
        TResultsFilter verdict;
        verdict.Verdict = "FAIL";
        QTest::newRow("verdict") << verdict << QStringList{"A%2", "SN2"};
        TResultsFilter station;
        station.Station = "LINE2-B";
        QTest::newRow("station") << station << QStringList{"B_7"};
        TResultsFilter serial;
        serial.Serial = "N";
        QTest::newRow("part of a serial") << serial << QStringList{"SN3", "SN2", "SN1"};
        TResultsFilter percent;
        percent.Serial = "%";
        // In SQL LIKE, % and _ are wildcards; here they must match only a literal % or _ in the
        // serial.
        QTest::newRow("a percent sign is a percent sign") << percent << QStringList{"A%2"};
        TResultsFilter underscore;
        underscore.Serial = "_";
        QTest::newRow("an underscore is an underscore") << underscore << QStringList{"B_7"};
    }
    void FiltersNarrowTheUnits()
    {
        QFETCH(TResultsFilter, filter);
        QFETCH(QStringList, serials);
        TResultsDb db(Sqlite());
        db.Open();
        db.Store(Unit("SN1", "PASS", At(1)));
        db.Store(Unit("SN2", "FAIL", At(2)));
        db.Store(Unit("SN3", "PASS", At(3, 23, 59), {}, "SFX-450"));
        db.Store(Unit("A%2", "FAIL", At(4)));
        TUnitRecord other = Unit("B_7", "PASS", At(5), {}, "SFX-450");
        other.Station = "LINE2-B";
        db.Store(other);
        QStringList found;
        for (const TUnitSummary& unit : db.Units(filter))
            found << unit.Serial;
        QCOMPARE(found, serials);
    }

    // A fails on day 1 and passes on day 3. Units 5; Passed 2 (A's retest and B); FirstTested 4,
    // one per serial; FirstPassed 1 (only B). ABORTED still counts as a first test, so first-pass
    // yield is 1 / 4 = 0.25.
    void YieldAndFirstPassYield()
    {
        TResultsDb db(Sqlite());
        db.Open();
        db.Store(Unit("A", "FAIL", At(1)));
        db.Store(Unit("A", "PASS", At(3)));  // retested: passes, but not at the first pass
        db.Store(Unit("B", "PASS", At(2)));
        db.Store(Unit("C", "FAIL", At(2)));
        db.Store(Unit("D", "ABORTED", At(4)));
        const TYield all = db.Yield({});
        QCOMPARE(all.Units, 5);
        QCOMPARE(all.Passed, 2);
        QCOMPARE(all.FirstTested, 4);
        QCOMPARE(all.FirstPassed, 1);
        QCOMPARE(all.FirstPassYield(), 0.25);
        // From the 3rd on: A's retest is not a first test, D's is.
        TResultsFilter later;
        later.From = At(3);
        // Within the filter, A's day-3 test is still not A's first, since A was tested on day 1;
        // only D is first-tested, and D did not pass.
        const TYield part = db.Yield(later);
        QCOMPARE(part.Units, 2);
        QCOMPARE(part.Passed, 1);
        QCOMPARE(part.FirstTested, 1);
        QCOMPARE(part.FirstPassed, 0);
        // The filter's first member is From: from day 20 no unit is found, and the yield is 0.0,
        // not a division by zero.
        QCOMPARE(db.Yield(TResultsFilter{At(20), {}, {}, {}, {}, {}}).Yield(), 0.0);  // nothing tested: no division
    }

    void StatisticsOfTheMeasuredValues()
    {
        TResultsDb db(Sqlite());
        db.Open();
        // Values far from zero with a spread of a few millivolts: the spread survives the sums.
        const double values[] = {12.001, 12.003, 12.002, 12.006, 12.003};
        for (int day = 1; day <= 5; ++day)
            db.Store(Unit(QString("SN%1").arg(day), "PASS", At(day), {Deviation(values[day - 1])}));
        // An unmeasured value with the same item and rail: it joins the statistic without adding
        // to its count.
        db.Store(Unit("SN9", "FAIL", At(9), {{"voltage", "+12V1", std::nullopt, 11.16, 12.6, "NOT_MEASURED"}}));
        const std::vector<TItemStatistics> statistics = db.Statistics({});
        QCOMPARE(statistics.size(), size_t(1));
        const TItemStatistics& s = statistics[0];
        QCOMPARE(s.Count, 5);  // the unmeasured one is not a value
        double mean = 0, squares = 0;
        for (const double v : values)
            mean += v / 5;
        for (const double v : values)
            squares += (v - mean) * (v - mean);
        // The sample standard deviation, dividing the squares by n - 1 = 4.
        const double sigma = std::sqrt(squares / 4);
        QVERIFY2(std::abs(s.Mean - mean) < 1e-12, qPrintable(QString::number(s.Mean, 'g', 17)));
        QVERIFY2(std::abs(s.StdDev - sigma) < 1e-6 * sigma, qPrintable(QString::number(s.StdDev, 'g', 17)));
        QCOMPARE(s.Min, 12.001);
        QCOMPARE(s.Max, 12.006);
        QCOMPARE(*s.Lower, 11.16);
        QCOMPARE(*s.Upper, 12.6);
        // Cpk takes the nearer limit: min(12.6 - mean, mean - 11.16) / (3 σ).
        QVERIFY(std::abs(*s.Cpk() - std::min(12.6 - mean, mean - 11.16) / (3 * sigma)) < 1e-6);
        // The values of one item in test order, for the trend.
        const std::vector<TItemValue> trend = db.Values({}, "voltage", "+12V1");
        QCOMPARE(trend.size(), size_t(5));
        QCOMPARE(trend.front().Value, 12.001);
        QCOMPARE(trend.back().Started, At(5));
    }

    void StatisticsAddedUpByDayAreThoseOfTheRows_data() { StatisticsCases::AddFilters(); }
    // Statistics must match RowStatistics under every filter: the first is added up by day, the
    // second computed from the stored item rows. Only the filter by an unknown model leaves no
    // rows.
    void StatisticsAddedUpByDayAreThoseOfTheRows()
    {
        QFETCH(TResultsFilter, filter);
        TResultsDb db(Sqlite());
        db.Open();
        for (const TUnitRecord& unit : StatisticsCases::Units())
            QVERIFY(db.Store(unit));
        const std::vector<TItemStatistics> rows = db.RowStatistics(filter);
        QCOMPARE(rows.empty(), filter.Model == "no such model");
        QString difference;
        QVERIFY2(StatisticsCases::SameStatistics(db.Statistics(filter), rows, difference), qPrintable(difference));
    }

    // A database of the schema before the day sums: opening it adds them from the stored rows.
    void ADatabaseOfThePreviousSchemaGivesTheSameStatistics_data() { StatisticsCases::AddFilters(); }
    void ADatabaseOfThePreviousSchemaGivesTheSameStatistics()
    {
        QFETCH(TResultsFilter, filter);
        const std::vector<TUnitRecord> units = StatisticsCases::Units();
        {
            TResultsDb db(Sqlite("old.db"));
            db.Open();
            for (const TUnitRecord& unit : units)
                db.Store(unit);
        }
        {
            // Dropping the day-sum table and the filter index, and the schema rows above 1, leaves
            // a database of the first schema with its units and items in place.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(Dir.filePath("old.db"));
            QVERIFY(raw.open());
            // What the second version adds, taken away again.
            QVERIFY(QSqlQuery(raw).exec("DROP TABLE item_days"));
            QVERIFY(QSqlQuery(raw).exec("DROP INDEX units_filter"));
            QVERIFY(QSqlQuery(raw).exec("DELETE FROM schema_version WHERE version > 1"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        // A database made at the latest schema from the same units, used as the reference.
        TResultsDb fresh(Sqlite("fresh.db"));
        fresh.Open();
        for (const TUnitRecord& unit : units)
            fresh.Store(unit);
        TResultsDb old(Sqlite("old.db"));
        old.Open();
        // Opening the old file migrates it: the day sums are rebuilt from the stored rows.
        QCOMPARE(old.SchemaVersion(), TResultsDb::LatestSchemaVersion());
        QString difference;
        QVERIFY2(StatisticsCases::SameStatistics(old.Statistics(filter), fresh.RowStatistics(filter), difference),
                 qPrintable(difference));
        // Units stored after the migration add to the same days.
        TUnitRecord later = units[4];
        later.Uid = NewRecordUid();
        later.Items[0].Value = 13.5;
        QVERIFY(old.Store(later));
        QVERIFY(fresh.Store(later));
        QVERIFY2(StatisticsCases::SameStatistics(old.Statistics(filter), fresh.RowStatistics(filter), difference),
                 qPrintable(difference));
    }

    void CpkNeedsALimitAndASpread_data()
    {
        QTest::addColumn<std::optional<double>>("lower");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<double>("sigma");
        QTest::addColumn<std::optional<double>>("cpk");
        // Mean 10.5 and σ 0.5 give 3σ = 1.5. Both limits: (12 - 10.5) / 1.5 = 1.0 beats 2.5 / 1.5.
        // Upper only: 3 / 1.5 = 2. Lower only: 4.5 / 1.5 = 3. Mean above 10: (10 - 10.5) / 1.5 =
        // -1/3.
        QTest::newRow("both: the nearer one counts") << std::optional<double>(8.0) << std::optional<double>(12.0) << 0.5
                                                     << std::optional<double>(1.0);
        QTest::newRow("upper only") << std::optional<double>() << std::optional<double>(13.5) << 0.5
                                    << std::optional<double>(2.0);
        QTest::newRow("lower only") << std::optional<double>(6.0) << std::optional<double>() << 0.5
                                    << std::optional<double>(3.0);
        QTest::newRow("no limit") << std::optional<double>() << std::optional<double>() << 0.5 << std::optional<double>();
        QTest::newRow("no spread") << std::optional<double>(9.0) << std::optional<double>(12.0) << 0.0
                                   << std::optional<double>();
        QTest::newRow("mean outside") << std::optional<double>(9.0) << std::optional<double>(10.0) << 0.5
                                      << std::optional<double>(-0.5 / 1.5);
    }
    void CpkNeedsALimitAndASpread()
    {
        QFETCH(std::optional<double>, lower);
        QFETCH(std::optional<double>, upper);
        QFETCH(double, sigma);
        QFETCH(std::optional<double>, cpk);
        TItemStatistics s;
        s.Count = 10;
        s.Mean = 10.5;
        s.StdDev = sigma;
        s.Lower = lower;
        s.Upper = upper;
        QCOMPARE(bool(s.Cpk()), bool(cpk));
        if (cpk)
            QVERIFY2(std::abs(*s.Cpk() - *cpk) < 1e-12, qPrintable(QString::number(*s.Cpk())));
    }

    void TheQueueSendsOldestFirstAndKeepsWhatWasNotTaken()
    {
        // The queue keeps its records in this folder. The wait puts the two records a moment
        // apart, so "oldest first" has a defined order.
        TRecordQueue queue(Dir.filePath("queue"));
        const TUnitRecord first = Unit("SN1", "PASS", At(1));
        const TUnitRecord second = Unit("SN2", "FAIL", At(2));
        queue.Add(first);
        QTest::qWait(2);  // queued a moment apart
        queue.Add(second);
        QCOMPARE(queue.Waiting(), 2);
        // A database that cannot be opened: nothing is lost.
        TResultsDbSettings broken = Sqlite("no-such-folder/results.db");
        TResultsDb away(broken);
        TSendOutcome outcome = queue.SendTo(away);
        QCOMPARE(outcome.Sent, 0);
        QCOMPARE(outcome.Waiting, 2);
        QVERIFY2(outcome.Error.startsWith("The results database cannot be opened"), qPrintable(outcome.Error));
        // The database took the first before, but its answer was lost: still stored once.
        TResultsDb db(Sqlite());
        db.Open();
        // The database holds the first record already. SendTo still counts it as sent, because
        // storing a uid twice leaves one record, so the queue empties.
        db.Store(first);
        // An empty file in the queue cannot be read as a record: it is renamed with .bad, named in
        // the error, and does not stop the rest from being sent.
        QFile(Dir.filePath("queue/garbage.json")).open(QIODevice::WriteOnly);
        outcome = queue.SendTo(db);
        QCOMPARE(outcome.Sent, 2);
        QCOMPARE(outcome.Waiting, 0);
        QVERIFY2(outcome.Error.contains("garbage.json"), qPrintable(outcome.Error));
        QVERIFY(QFile::exists(Dir.filePath("queue/garbage.json.bad")));
        QStringList serials;
        for (const TUnitSummary& unit : db.Units({}))
            serials << unit.Serial;
        QCOMPARE(serials, (QStringList{"SN2", "SN1"}));
    }

    void AQueueThatCannotBeWrittenSaysSo()
    {
        // A plain file at the queue's path, so no folder can be made there; Add must throw rather
        // than lose the record.
        QFile blocker(Dir.filePath("queue"));  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TRecordQueue queue(Dir.filePath("queue"));
        try {
            queue.Add(Unit("SN1", "PASS", At(1)));
            QFAIL("queued");
        } catch (const EResultsError& error) {
            QVERIFY2(error.Message.contains("queue"), qPrintable(error.Message));
        }
    }

    void ARecordReadsBackFromItsJson()
    {
        const TUnitRecord record = Unit("SN5", "ERROR", At(7), {Deviation(11.9, "PASS")});
        // Writing, reading and writing again gives the same JSON; a record without "serial" is
        // refused with EResultsError.
        QCOMPARE(RecordToJson(RecordFromJson(RecordToJson(record))), RecordToJson(record));
        QJsonObject noSerial = RecordToJson(record);
        noSerial.remove("serial");
        QVERIFY_THROWS_EXCEPTION(EResultsError, RecordFromJson(noSerial));
    }
};

TARVIK_TEST(ResultsDbTest)
#include "ResultsDbTest.moc"
