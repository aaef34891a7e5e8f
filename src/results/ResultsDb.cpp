#include "results/ResultsDb.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <cmath>
#include <map>

namespace {

// Numbers the connections of all instances in the process, so each instance gets a name of its
// own. Qt keeps connections by name, so a shared name would let one instance close another's
// connection.
QAtomicInt ConnectionCount;

bool IsPostgres(const TResultsDbSettings& settings) { return settings.Driver == QLatin1String("postgresql"); }

// The migrations, oldest first: migration n brings the schema from version n - 1 to n. "%ID%"
// stands for the driver's auto-numbered key. Times are UTC text that sorts as it reads.
const std::vector<QStringList>& Migrations()
{
    // A database at version n skips migrations 1 to n, so a change to the schema is a new entry at
    // the end, never an edit of one already run. LatestSchemaVersion is the count of entries.
    static const std::vector<QStringList> migrations = {
        {
            "CREATE TABLE units ("
            " id %ID%,"
            " uid TEXT NOT NULL UNIQUE,"
            " serial TEXT NOT NULL,"
            " model TEXT NOT NULL DEFAULT '',"
            " vendor TEXT NOT NULL DEFAULT '',"
            " station TEXT NOT NULL DEFAULT '',"
            " operator TEXT NOT NULL DEFAULT '',"
            " plan TEXT NOT NULL DEFAULT '',"
            " limits_profile TEXT NOT NULL DEFAULT '',"
            " started TEXT NOT NULL,"
            " ended TEXT NOT NULL DEFAULT '',"
            " verdict TEXT NOT NULL,"
            " data_file TEXT NOT NULL DEFAULT '',"
            " record_file TEXT NOT NULL DEFAULT '',"
            " report_file TEXT NOT NULL DEFAULT '',"
            " judgement_file TEXT NOT NULL DEFAULT '')",
            "CREATE INDEX units_started ON units (started)",
            "CREATE INDEX units_serial ON units (serial, started)",
            "CREATE TABLE items ("
            " unit_id BIGINT NOT NULL REFERENCES units (id) ON DELETE CASCADE,"
            " item TEXT NOT NULL,"
            " rail TEXT NOT NULL DEFAULT '',"
            " value DOUBLE PRECISION,"
            " lower_limit DOUBLE PRECISION,"
            " upper_limit DOUBLE PRECISION,"
            " verdict TEXT NOT NULL)",
            "CREATE INDEX items_unit ON items (unit_id)",
        },
        {
            // The sums of each item's measured values per UTC day, model, station and verdict,
            // kept with every stored unit: a month's statistics add up a few thousand of these
            // instead of a million item rows. Filled here from the rows already stored.
            "CREATE TABLE item_days ("
            " day TEXT NOT NULL,"
            " model TEXT NOT NULL,"
            " station TEXT NOT NULL,"
            " verdict TEXT NOT NULL,"
            " item TEXT NOT NULL,"
            " rail TEXT NOT NULL,"
            " value_count BIGINT NOT NULL,"
            " value_sum DOUBLE PRECISION NOT NULL,"
            " value_squares DOUBLE PRECISION NOT NULL,"
            " value_min DOUBLE PRECISION NOT NULL,"
            " value_max DOUBLE PRECISION NOT NULL,"
            " lower_limit DOUBLE PRECISION,"
            " upper_limit DOUBLE PRECISION,"
            " PRIMARY KEY (day, model, station, verdict, item, rail))",
            "INSERT INTO item_days (day, model, station, verdict, item, rail, value_count, value_sum, value_squares,"
            " value_min, value_max, lower_limit, upper_limit)"
            " SELECT substr(u.started, 1, 10), u.model, u.station, u.verdict, i.item, i.rail, COUNT(*), SUM(i.value),"
            " SUM(i.value * i.value), MIN(i.value), MAX(i.value), MAX(i.lower_limit), MIN(i.upper_limit)"
            " FROM items i JOIN units u ON u.id = i.unit_id WHERE i.value IS NOT NULL"
            " GROUP BY substr(u.started, 1, 10), u.model, u.station, u.verdict, i.item, i.rail",
            // What the yield of a date range and the filter's choices read of a unit, in one index.
            "CREATE INDEX units_filter ON units (started, verdict, serial, model, station)",
        },
    };
    return migrations;
}

QVariant OptionalValue(const std::optional<double>& value)
{
    // An empty value binds as a null double, stored as SQL NULL rather than 0.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> OptionalFrom(const QVariant& value)
{
    // A NULL column reads back as empty, so a missing value or limit survives the round trip.
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// The sums one unit adds to its day: count, sum, sum of squares, extremes and the tightest limits.
struct TValueSums {
    // Counts only items that have a value, matching the migration's filling, which skips NULL
    // values.
    long long Count = 0;
    double Sum = 0;
    double Squares = 0;
    double Min = 0;
    double Max = 0;
    std::optional<double> Lower;
    std::optional<double> Upper;
    void Add(double value, const std::optional<double>& lower, const std::optional<double>& upper)
    {
        // The first value sets both extremes, because Count is still 0 then.
        Min = Count ? std::min(Min, value) : value;
        Max = Count ? std::max(Max, value) : value;
        ++Count;
        Sum += value;
        Squares += value * value;
        // Keeps the tightest limits: the highest lower and the lowest upper, as MAX(lower_limit)
        // and MIN(upper_limit) do in the queries. Lower limits of 11.4 and 11.5 keep 11.5.
        if (lower && (!Lower || *lower > *Lower))
            Lower = lower;
        if (upper && (!Upper || *upper < *Upper))
            Upper = upper;
    }
};

} // namespace

// A query on this database's connection that throws instead of returning false.
class TResultsDb::TQuery {
public:
    // Takes the connection by name without opening it; Open has already made and opened it.
    explicit TQuery(const QString& connection) : Query(QSqlDatabase::database(connection, false)) {}
    TQuery& Prepare(const QString& sql)
    {
        if (!Query.prepare(sql))
            Fail();
        return *this;
    }
    TQuery& Bind(const QVariant& value)
    {
        // A text never set is an empty text in the database, not a missing one.
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            Query.addBindValue(QStringLiteral(""));
        else
            Query.addBindValue(value);
        // Values are positional: each Bind fills the next ?, so the order of Binds must follow the
        // order of ? in the statement.
        return *this;
    }
    TQuery& Exec()
    {
        if (!Query.exec())
            Fail();
        return *this;
    }
    TQuery& Exec(const QString& sql)
    {
        if (!Query.exec(sql))
            Fail();
        return *this;
    }
    bool Next() { return Query.next(); }
    TQuery& BindAll(const QVariantList& values)
    {
        for (const QVariant& value : values)
            Bind(value);
        return *this;
    }
    // Lets go of the rows, so the transaction can end.
    void Finish() { Query.finish(); }
    QVariant Value(int index) const { return Query.value(index); }

private:
    // Every failure of prepare or exec ends here, with the driver's text, or a fixed text when the
    // driver gives none.
    [[noreturn]] void Fail()
    {
        const QString text = Query.lastError().text().trimmed();
        throw EResultsError(QStringLiteral("The results database refused a request: %1")
                                .arg(text.isEmpty() ? QStringLiteral("no reason given") : text));
    }
    QSqlQuery Query;
};

std::optional<double> TItemStatistics::Cpk() const
{
    // Needs two values, a positive spread and at least one limit; !(StdDev > 0) also turns away a
    // NaN spread.
    if (Count < 2 || !(StdDev > 0) || (!Lower && !Upper))
        return std::nullopt;
    // The room is the distance from the mean to the nearer limit, or to the only one. A mean of
    // 12.05 with limits 11.4 and 12.6 and a spread of 0.1 gives min(0.55, 0.65) / 0.3 = 1.83. A
    // mean outside a limit gives a negative value.
    double room = INFINITY;
    if (Upper)
        room = std::min(room, *Upper - Mean);
    if (Lower)
        room = std::min(room, Mean - *Lower);
    return room / (3 * StdDev);
}

TResultsDb::TResultsDb(TResultsDbSettings settings)
    : ConnectionName(QStringLiteral("tarvik-results-%1").arg(ConnectionCount.fetchAndAddRelaxed(1))),
      Settings(std::move(settings))
{
}

// Closing also removes the connection from Qt's list, so its name is not left behind.
TResultsDb::~TResultsDb() { Close(); }

int TResultsDb::LatestSchemaVersion() { return int(Migrations().size()); }

bool TResultsDb::IsOpen() const
{
    // Checked by name first, so an instance that is closed or was never opened reports false.
    return QSqlDatabase::contains(ConnectionName) && QSqlDatabase::database(ConnectionName, false).isOpen();
}

void TResultsDb::Close()
{
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    // The connection is closed before it is removed from Qt's list.
    QSqlDatabase::database(ConnectionName, false).close();
    QSqlDatabase::removeDatabase(ConnectionName);
}

void TResultsDb::Open()
{
    // Any earlier connection of this instance is dropped first, so calling Open again replaces it.
    Close();
    const bool postgres = IsPostgres(Settings);
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EResultsError(QStringLiteral("The results database cannot be opened: Qt's %1 driver is not installed.")
                                .arg(driver));
    {
        // The handle lives only in this block, so no copy of the connection is held when Close
        // removes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, ConnectionName);
        if (postgres) {
            db.setHostName(Settings.Host);
            db.setPort(Settings.Port);
            db.setDatabaseName(Settings.Database);
            db.setUserName(Settings.User);
            // The driver waits at most five seconds for the server, so a send to a server that is
            // away fails soon and the records stay queued.
            db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        } else {
            db.setDatabaseName(Settings.SqliteFile);
            // Another station's window may be reading while this one writes.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open()) {
            const QString reason = db.lastError().text().trimmed();
            // The local handle is let go first, because Qt warns when a connection is removed
            // while a handle to it is still in use.
            db = QSqlDatabase();
            Close();
            throw EResultsError(QStringLiteral("The results database cannot be opened: %1").arg(reason));
        }
    }
    try {
        // WAL lets readers go on while one station writes. Foreign keys are off by default in
        // SQLite, and the items table's ON DELETE CASCADE needs them.
        if (!postgres) {
            TQuery(ConnectionName).Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            TQuery(ConnectionName).Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            TQuery(ConnectionName).Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        }
        Migrate();
    } catch (...) {
        // A connection whose schema could not be brought up to date is not left open.
        Close();
        throw;
    }
}

int TResultsDb::SchemaVersion()
{
    TQuery query(ConnectionName);
    query.Exec(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    // MAX over an empty table is NULL, which reads as 0, so a new database starts at version 0.
    return query.Next() ? query.Value(0).toInt() : 0;
}

void TResultsDb::Migrate()
{
    const bool postgres = IsPostgres(Settings);
    // One station migrates at a time, the version table's making included; the others find the
    // work done when they get the lock.
    TQuery(ConnectionName).Exec(postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (postgres)
            TQuery(ConnectionName).Exec(QStringLiteral("SELECT pg_advisory_xact_lock(7274205)"));
        TQuery(ConnectionName).Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
        const int from = SchemaVersion();
        // A database already migrated by a newer program is not touched.
        if (from > LatestSchemaVersion())
            throw EResultsError(QStringLiteral("The results database has schema version %1; this program knows up to %2. "
                                               "Use a newer program.")
                                    .arg(from)
                                    .arg(LatestSchemaVersion()));
        const QString id = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                    : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        // From version 0 both migrations run, each followed by its own version row; from version 1
        // only the second runs.
        for (int version = from + 1; version <= LatestSchemaVersion(); ++version) {
            // The statement is a copy, so the replace leaves the shared list with its %ID% for the
            // next connection.
            for (QString statement : Migrations()[size_t(version - 1)])
                TQuery(ConnectionName).Exec(statement.replace(QLatin1String("%ID%"), id));
            TQuery(ConnectionName).Prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)")).Bind(version).Exec();
        }
        TQuery(ConnectionName).Exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A plain query whose failure is ignored, so the original exception is the one that goes
        // on.
        QSqlQuery(QSqlDatabase::database(ConnectionName, false)).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

bool TResultsDb::Store(const TUnitRecord& record)
{
    if (!IsOpen())
        throw EResultsError(QStringLiteral("The results database is not open."));
    TQuery(ConnectionName).Exec(QStringLiteral("BEGIN"));
    try {
        TQuery unit(ConnectionName);
        // ON CONFLICT with RETURNING gives a row only when the insert happened, so a uid already
        // stored comes back with no row.
        unit.Prepare(QStringLiteral(
                         "INSERT INTO units (uid, serial, model, vendor, station, operator, plan, limits_profile, started,"
                         " ended, verdict, data_file, record_file, report_file, judgement_file)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uid) DO NOTHING RETURNING id"))
            .Bind(record.Uid)
            .Bind(record.Serial)
            .Bind(record.Model)
            .Bind(record.Vendor)
            .Bind(record.Station)
            .Bind(record.Operator)
            .Bind(record.Plan)
            .Bind(record.LimitsProfile)
            .Bind(RecordTimeText(record.Started))
            .Bind(RecordTimeText(record.Ended))
            .Bind(record.Verdict)
            .Bind(record.DataFile)
            .Bind(record.RecordFile)
            .Bind(record.ReportFile)
            .Bind(record.JudgementFile)
            .Exec();
        const bool inserted = unit.Next();
        const qlonglong id = inserted ? unit.Value(0).toLongLong() : 0;
        // The result is let go before the next statement or ROLLBACK runs on this connection.
        unit.Finish();
        if (!inserted) {  // stored before
            // A record stored before writes nothing else. Its items and day sums were counted
            // then, and counting them again would double them.
            TQuery(ConnectionName).Exec(QStringLiteral("ROLLBACK"));
            return false;
        }
        TQuery item(ConnectionName);
        item.Prepare(QStringLiteral("INSERT INTO items (unit_id, item, rail, value, lower_limit, upper_limit, verdict)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // One row per item, measured or not; the sums below take only the measured ones.
        for (const TRecordItem& judged : record.Items)
            item.Bind(id)
                .Bind(judged.Item)
                .Bind(judged.Rail)
                .Bind(OptionalValue(judged.Value))
                .Bind(OptionalValue(judged.Lower))
                .Bind(OptionalValue(judged.Upper))
                .Bind(judged.Verdict)
                .Exec();
        // The day's sums of each measured item, in item and rail order so that two stations
        // adding to the same days never wait on each other in a circle.
        std::map<std::pair<QString, QString>, TValueSums> sums;
        for (const TRecordItem& judged : record.Items)
            if (judged.Value)
                sums[{judged.Item, judged.Rail}].Add(*judged.Value, judged.Lower, judged.Upper);
        TQuery day(ConnectionName);
        // On a day row already there, counts and sums add up, extremes widen and limits tighten. A
        // new NULL limit never replaces a stored one, since a comparison with NULL is not true. A
        // stored NULL limit takes the new value.
        day.Prepare(QStringLiteral(
            "INSERT INTO item_days (day, model, station, verdict, item, rail, value_count, value_sum, value_squares,"
            " value_min, value_max, lower_limit, upper_limit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
            " ON CONFLICT (day, model, station, verdict, item, rail) DO UPDATE SET"
            " value_count = item_days.value_count + excluded.value_count,"
            " value_sum = item_days.value_sum + excluded.value_sum,"
            " value_squares = item_days.value_squares + excluded.value_squares,"
            " value_min = CASE WHEN excluded.value_min < item_days.value_min THEN excluded.value_min"
            " ELSE item_days.value_min END,"
            " value_max = CASE WHEN excluded.value_max > item_days.value_max THEN excluded.value_max"
            " ELSE item_days.value_max END,"
            " lower_limit = CASE WHEN item_days.lower_limit IS NULL OR excluded.lower_limit > item_days.lower_limit"
            " THEN excluded.lower_limit ELSE item_days.lower_limit END,"
            " upper_limit = CASE WHEN item_days.upper_limit IS NULL OR excluded.upper_limit < item_days.upper_limit"
            " THEN excluded.upper_limit ELSE item_days.upper_limit END"));
        // Takes the first ten characters of the start text, as the migration's substr does, so
        // rows it filled and rows added here meet on one key.
        const QString dayText = RecordTimeText(record.Started).left(10);
        for (const auto& [key, sum] : sums)
            day.Bind(dayText)
                .Bind(record.Model)
                .Bind(record.Station)
                .Bind(record.Verdict)
                .Bind(key.first)
                .Bind(key.second)
                .Bind(qlonglong(sum.Count))
                .Bind(sum.Sum)
                .Bind(sum.Squares)
                .Bind(sum.Min)
                .Bind(sum.Max)
                .Bind(OptionalValue(sum.Lower))
                .Bind(OptionalValue(sum.Upper))
                .Exec();
        TQuery(ConnectionName).Exec(QStringLiteral("COMMIT"));
        return true;
    } catch (...) {
        // Any failure undoes the unit, its items and its day sums together.
        QSqlQuery(QSqlDatabase::database(ConnectionName, false)).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

namespace {
// The WHERE clause of a filter over the units table (aliased u) and its values, in order.
QString FilterClause(const TResultsFilter& filter, QVariantList& values)
{
    QStringList terms;
    // Each term and its value are added together, so the values line up with the ? in the clause.
    const auto add = [&](const QString& term, const QVariant& value) {
        terms << term;
        values << value;
    };
    // From is inclusive and To exclusive; both compare the start time as text, which sorts as time
    // does.
    if (filter.From.isValid())
        add(QStringLiteral("u.started >= ?"), RecordTimeText(filter.From));
    if (filter.To.isValid())
        add(QStringLiteral("u.started < ?"), RecordTimeText(filter.To));
    if (!filter.Model.isEmpty())
        add(QStringLiteral("u.model = ?"), filter.Model);
    if (!filter.Station.isEmpty())
        add(QStringLiteral("u.station = ?"), filter.Station);
    if (!filter.Verdict.isEmpty())
        add(QStringLiteral("u.verdict = ?"), filter.Verdict);
    if (!filter.Serial.isEmpty()) {
        // A part of the serial number, taken literally: % and _ typed by the operator match themselves.
        QString pattern = filter.Serial;
        // Backslashes are doubled first, so the escapes added next are not escaped again: "A_1%"
        // becomes "%A\_1\%%".
        pattern.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("\\%")).replace(u'_', QLatin1String("\\_"));
        add(QStringLiteral("u.serial LIKE ? ESCAPE '\\'"), u'%' + pattern + u'%');
    }
    // With no term, "WHERE 1 = 1" keeps the statement valid.
    return terms.isEmpty() ? QStringLiteral("1 = 1") : terms.join(QLatin1String(" AND "));
}
} // namespace

std::vector<TUnitSummary> TResultsDb::Units(const TResultsFilter& filter, int limit)
{
    QVariantList values;
    const QString where = FilterClause(filter, values);
    TQuery query(ConnectionName);
    // The limit goes into the text as a number, and a negative limit becomes 0, which gives no
    // rows. Rows come newest first, with the higher id first among equal starts.
    query.Prepare(QStringLiteral("SELECT uid, serial, model, station, operator, started, verdict, data_file, report_file"
                                 " FROM units u WHERE %1 ORDER BY started DESC, id DESC LIMIT %2")
                      .arg(where)
                      .arg(std::max(0, limit)));
    query.BindAll(values);
    query.Exec();
    std::vector<TUnitSummary> units;
    // The columns fill TUnitSummary in the order of its fields.
    while (query.Next())
        units.push_back({query.Value(0).toString(), query.Value(1).toString(), query.Value(2).toString(),
                         query.Value(3).toString(), query.Value(4).toString(),
                         RecordTimeFromText(query.Value(5).toString()), query.Value(6).toString(),
                         query.Value(7).toString(), query.Value(8).toString()});
    return units;
}

std::optional<TUnitRecord> TResultsDb::Unit(const QString& uid)
{
    TQuery unit(ConnectionName);
    unit.Prepare(QStringLiteral("SELECT id, uid, serial, model, vendor, station, operator, plan, limits_profile, started,"
                                " ended, verdict, data_file, record_file, report_file, judgement_file FROM units WHERE uid = ?"))
        .Bind(uid)
        .Exec();
    if (!unit.Next())
        return std::nullopt;
    TUnitRecord record;
    const qlonglong id = unit.Value(0).toLongLong();
    // Columns 1 to 8 go in this order. The fixed indexes after them follow the SELECT list, so
    // adding a column means shifting them.
    QString* texts[] = {&record.Uid,      &record.Serial,   &record.Model,         &record.Vendor,
                        &record.Station,  &record.Operator, &record.Plan,          &record.LimitsProfile};
    for (int n = 0; n < 8; ++n)
        *texts[n] = unit.Value(n + 1).toString();
    record.Started = RecordTimeFromText(unit.Value(9).toString());
    record.Ended = RecordTimeFromText(unit.Value(10).toString());
    record.Verdict = unit.Value(11).toString();
    record.DataFile = unit.Value(12).toString();
    record.RecordFile = unit.Value(13).toString();
    record.ReportFile = unit.Value(14).toString();
    record.JudgementFile = unit.Value(15).toString();
    TQuery items(ConnectionName);
    items.Prepare(QStringLiteral("SELECT item, rail, value, lower_limit, upper_limit, verdict FROM items"
                                 " WHERE unit_id = ? ORDER BY item, rail"))
        .Bind(id)
        .Exec();
    // Items come back sorted by item and rail, not in the order they were stored.
    while (items.Next())
        record.Items.push_back({items.Value(0).toString(), items.Value(1).toString(), OptionalFrom(items.Value(2)),
                                OptionalFrom(items.Value(3)), OptionalFrom(items.Value(4)), items.Value(5).toString()});
    return record;
}

TYield TResultsDb::Yield(const TResultsFilter& filter)
{
    QVariantList values;
    const QString where = FilterClause(filter, values);
    TYield yield;
    TQuery all(ConnectionName);
    // Only "PASS" counts as passed; FAIL, ERROR and ABORTED do not.
    all.Prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN verdict = 'PASS' THEN 1 ELSE 0 END), 0)"
                               " FROM units u WHERE %1")
                    .arg(where));
    all.BindAll(values);
    all.Exec();
    if (all.Next()) {
        yield.Units = all.Value(0).toInt();
        yield.Passed = all.Value(1).toInt();
    }
    // First pass: the units whose first test of all falls in the filter, and how many passed it.
    TQuery first(ConnectionName);
    // The earlier test is looked for among all units, not only those the filter takes. A serial
    // that failed before From and passed inside the range counts in Units and Passed but not in
    // FirstTested. Two tests with the same start are ordered by id.
    first.Prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN verdict = 'PASS' THEN 1 ELSE 0 END), 0)"
                                 " FROM units u WHERE %1 AND NOT EXISTS (SELECT 1 FROM units e WHERE e.serial = u.serial"
                                 " AND (e.started < u.started OR (e.started = u.started AND e.id < u.id)))")
                      .arg(where));
    // The same values are bound again, because this statement has the same ? in the same order.
    first.BindAll(values);
    first.Exec();
    if (first.Next()) {
        yield.FirstTested = first.Value(0).toInt();
        yield.FirstPassed = first.Value(1).toInt();
    }
    return yield;
}

namespace {
// The per-item sums of the item rows of the units a filter takes.
QString RowSumsQuery(const TResultsFilter& filter, QVariantList& values)
{
    // Only rows with a value are counted, and the limits come out tightest, as in the day sums.
    return QStringLiteral("SELECT i.item AS item, i.rail AS rail, COUNT(*) AS n, SUM(i.value) AS s,"
                          " SUM(i.value * i.value) AS ss, MIN(i.value) AS lo, MAX(i.value) AS hi,"
                          " MAX(i.lower_limit) AS lower_limit, MIN(i.upper_limit) AS upper_limit"
                          " FROM items i JOIN units u ON u.id = i.unit_id WHERE %1 AND i.value IS NOT NULL"
                          " GROUP BY i.item, i.rail")
        .arg(FilterClause(filter, values));
}

// Midnight UTC of a day, as the units' start times are written.
QString DayStartText(const QDate& day) { return RecordTimeText(QDateTime(day, QTime(0, 0), QTimeZone::utc())); }
} // namespace

std::vector<TItemStatistics> TResultsDb::Statistics(const TResultsFilter& filter)
{
    // The day sums know a unit's day, model, station and verdict, not its serial number.
    if (!filter.Serial.isEmpty())
        return RowStatistics(filter);
    // The whole UTC days inside the range come from the day sums; the parts of a day at either
    // end of it from the item rows.
    const QDateTime from = filter.From.isValid() ? filter.From.toUTC() : QDateTime();
    const QDateTime to = filter.To.isValid() ? filter.To.toUTC() : QDateTime();
    // A From at midnight makes its own day whole; any later time leaves that day to the item rows.
    // For day 3 06:00 to day 10 00:00, the day sums cover days 4 to 9. The rows cover day 3 06:00
    // to day 4 00:00, plus day 10 00:00 to day 10 00:00, which holds nothing.
    const QDate firstWhole = !from.isValid()                  ? QDate()
                             : from.time() == QTime(0, 0)     ? from.date()
                                                              : from.date().addDays(1);
    const QDate endWhole = to.isValid() ? to.date() : QDate();
    // A range with no whole day in it, such as day 3 06:00 to day 3 18:00, is read from the rows
    // alone.
    if (firstWhole.isValid() && endWhole.isValid() && firstWhole >= endWhole)
        return RowStatistics(filter);

    QVariantList values;
    QStringList dayTerms;
    const auto dayTerm = [&](const QString& term, const QVariant& value) {
        dayTerms << term;
        values << value;
    };
    // Without From or To, the day sums are open on that side, and no head or tail part is read.
    if (firstWhole.isValid())
        dayTerm(QStringLiteral("day >= ?"), firstWhole.toString(Qt::ISODate));
    if (endWhole.isValid())
        dayTerm(QStringLiteral("day < ?"), endWhole.toString(Qt::ISODate));
    if (!filter.Model.isEmpty())
        dayTerm(QStringLiteral("model = ?"), filter.Model);
    if (!filter.Station.isEmpty())
        dayTerm(QStringLiteral("station = ?"), filter.Station);
    if (!filter.Verdict.isEmpty())
        dayTerm(QStringLiteral("verdict = ?"), filter.Verdict);
    QStringList parts;
    parts << QStringLiteral("SELECT item, rail, value_count AS n, value_sum AS s, value_squares AS ss, value_min AS lo,"
                            " value_max AS hi, lower_limit, upper_limit FROM item_days WHERE %1")
                 .arg(dayTerms.isEmpty() ? QStringLiteral("1 = 1") : dayTerms.join(QLatin1String(" AND ")));
    // The head keeps the filter's From and ends at the first whole day; the tail starts at the end
    // whole day and keeps To.
    if (firstWhole.isValid()) {
        TResultsFilter head = filter;
        head.To = QDateTime(firstWhole, QTime(0, 0), QTimeZone::utc());
        parts << RowSumsQuery(head, values);
    }
    if (endWhole.isValid()) {
        TResultsFilter tail = filter;
        tail.From = QDateTime(endWhole, QTime(0, 0), QTimeZone::utc());
        parts << RowSumsQuery(tail, values);
    }
    TQuery query(ConnectionName);
    // The values were gathered in the order of the parts joined here, day terms first, so they
    // match the ? in this text. The outer query adds up the parts and again keeps the tightest
    // limits.
    query.Prepare(QStringLiteral("SELECT item, rail, CAST(SUM(n) AS BIGINT), SUM(s), SUM(ss), MIN(lo), MAX(hi), MAX(lower_limit),"
                                 " MIN(upper_limit) FROM (%1) sums GROUP BY item, rail ORDER BY item, rail")
                      .arg(parts.join(QLatin1String(" UNION ALL "))));
    query.BindAll(values);
    query.Exec();
    return StatisticsOf(query);
}

std::vector<TItemStatistics> TResultsDb::RowStatistics(const TResultsFilter& filter)
{
    QVariantList values;
    const QString sums = RowSumsQuery(filter, values);
    TQuery query(ConnectionName);
    query.Prepare(QStringLiteral("SELECT item, rail, n, s, ss, lo, hi, lower_limit, upper_limit FROM (%1) sums"
                                 " ORDER BY item, rail")
                      .arg(sums));
    query.BindAll(values);
    query.Exec();
    return StatisticsOf(query);
}

std::vector<TItemStatistics> TResultsDb::StatisticsOf(TQuery& query)
{
    // The stand reads to the millivolt, so the spread of a rail is at least a millionth of its
    // value: plain sums of squares keep it to many more digits.
    std::vector<TItemStatistics> statistics;
    // Reads the columns in the order both callers select them: item, rail, count, sum, sum of
    // squares, min, max, lower limit and upper limit.
    while (query.Next()) {
        TItemStatistics item;
        item.Item = query.Value(0).toString();
        item.Rail = query.Value(1).toString();
        item.Count = query.Value(2).toInt();
        const double sum = query.Value(3).toDouble();
        const double squares = query.Value(4).toDouble();
        item.Min = query.Value(5).toDouble();
        item.Max = query.Value(6).toDouble();
        item.Lower = OptionalFrom(query.Value(7));
        item.Upper = OptionalFrom(query.Value(8));
        // Every group holds at least one value, so the count is never 0 here.
        item.Mean = sum / item.Count;
        if (item.Count > 1)
            item.StdDev = std::sqrt(std::max(0.0, (squares - sum * item.Mean) / (item.Count - 1)));
        statistics.push_back(item);
    }
    return statistics;
}

std::vector<TItemValue> TResultsDb::Values(const TResultsFilter& filter, const QString& item, const QString& rail)
{
    QVariantList values;
    const QString where = FilterClause(filter, values);
    TQuery query(ConnectionName);
    query.Prepare(QStringLiteral("SELECT u.started, i.value FROM items i JOIN units u ON u.id = i.unit_id"
                                 " WHERE %1 AND i.item = ? AND i.rail = ? AND i.value IS NOT NULL ORDER BY u.started, u.id")
                      .arg(where));
    // The filter's values come first, then item and rail, because their ? follow the filter's in
    // the text.
    query.BindAll(values);
    query.Bind(item).Bind(rail).Exec();
    std::vector<TItemValue> result;
    while (query.Next())
        result.push_back({RecordTimeFromText(query.Value(0).toString()), query.Value(1).toDouble()});
    return result;
}

QStringList TResultsDb::Models() { return Distinct("model"); }

QStringList TResultsDb::Stations() { return Distinct("station"); }

QStringList TResultsDb::Distinct(const char* column)
{
    TQuery query(ConnectionName);
    // The column name goes into the text rather than into a bound value; only the two fixed names
    // above reach it. Empty names are left out of the choices.
    query.Prepare(QStringLiteral("SELECT DISTINCT %1 FROM units WHERE %1 <> '' ORDER BY %1").arg(QLatin1String(column)));
    query.Exec();
    QStringList names;
    while (query.Next())
        names << query.Value(0).toString();
    return names;
}
