#pragma once
// The results database: one record per tested unit with one row per judged item, behind Qt SQL.
// SQLite is the embedded default (one file, created on first use); a line of stations shares one
// PostgreSQL server. The schema carries its version and is brought up to date on opening, one
// migration at a time, each in a transaction. A record is stored once whatever happens: its uid
// is unique, and storing a uid that is already there leaves the database as it was.
//
// The server's password never lives in the settings: libpq reads it from the user's password
// file (~/.pgpass, or the file PGPASSFILE names) or from PGPASSWORD.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "results/UnitRecord.h"

struct TResultsDbSettings {
    QString Driver = QStringLiteral("sqlite");  // "sqlite" or "postgresql"
    QString SqliteFile;                          // the database file (sqlite)
    QString Host;                                // a host name, or the folder of the server's socket
    int Port = 5432;
    QString Database;
    QString User;
};

// Which units a question is about; an empty field does not narrow.
struct TResultsFilter {
    QDateTime From;     // started at or after
    QDateTime To;       // started before
    QString Model;
    QString Station;
    QString Verdict;
    QString Serial;     // a part of the serial number
};

struct TUnitSummary {
    QString Uid;
    QString Serial;
    QString Model;
    QString Station;
    QString Operator;
    QDateTime Started;
    QString Verdict;
    QString DataFile;
    QString ReportFile;
};

struct TYield {
    int Units = 0;            // units tested in the filter
    int Passed = 0;
    int FirstTested = 0;      // units whose first test falls in the filter
    int FirstPassed = 0;      // ... and passed it
    double Yield() const { return Units ? double(Passed) / Units : 0.0; }
    double FirstPassYield() const { return FirstTested ? double(FirstPassed) / FirstTested : 0.0; }
};

// One item on one rail over the filter, measured values only.
struct TItemStatistics {
    QString Item;
    QString Rail;
    int Count = 0;
    double Mean = 0;
    double StdDev = 0;        // sample standard deviation; 0 for a single value
    double Min = 0;
    double Max = 0;
    std::optional<double> Lower;  // the tightest limits the values were judged against
    std::optional<double> Upper;
    // Process capability against the limits: min(upper - mean, mean - lower) / 3 sigma, one
    // sided when only one limit exists; none without a limit or without spread.
    std::optional<double> Cpk() const;
};

struct TItemValue {
    QDateTime Started;
    double Value = 0;
};

class TResultsDb {
public:
    explicit TResultsDb(TResultsDbSettings settings);
    ~TResultsDb();
    TResultsDb(const TResultsDb&) = delete;
    TResultsDb& operator=(const TResultsDb&) = delete;

    // Connects and brings the schema up to date. Throws EResultsError saying why it cannot.
    void Open();
    bool IsOpen() const;
    void Close();
    // The schema version of the open database.
    int SchemaVersion();
    static int LatestSchemaVersion();

    // Stores one unit with its items in one transaction. Returns false when a record of the same
    // uid was there already (nothing is changed then). Throws EResultsError when the database
    // refuses or has gone away; the record is then not stored, not even in part.
    bool Store(const TUnitRecord& record);

    std::vector<TUnitSummary> Units(const TResultsFilter& filter, int limit = 1000);
    std::optional<TUnitRecord> Unit(const QString& uid);
    TYield Yield(const TResultsFilter& filter);
    // Per item and rail over the filter. The whole days of a filter without a serial number are
    // added up from the day sums kept with every unit; the rest comes from the item rows.
    std::vector<TItemStatistics> Statistics(const TResultsFilter& filter);
    // The same figures from the item rows alone.
    std::vector<TItemStatistics> RowStatistics(const TResultsFilter& filter);
    // One item's values in test order, for a histogram or a trend.
    std::vector<TItemValue> Values(const TResultsFilter& filter, const QString& item, const QString& rail);
    // The models and stations on record, sorted, for a filter's choices.
    QStringList Models();
    QStringList Stations();

private:
    class TQuery;
    void Migrate();
    static std::vector<TItemStatistics> StatisticsOf(TQuery& query);
    QStringList Distinct(const char* column);
    QString ConnectionName;
    TResultsDbSettings Settings;
};
