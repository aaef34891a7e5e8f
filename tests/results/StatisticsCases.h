#pragma once
// Units over six days with several models, stations and verdicts, and the filters whose
// statistics must come out the same however the database adds them up: whole days, parts of a
// day at either end, a day's bounds in another time zone, a serial number, nothing at all.

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <vector>

#include "results/ResultsDb.h"

namespace StatisticsCases {

inline QDateTime At(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, minute), QTimeZone::utc());
}

// Four units a day on days 1..6, at midnight, in the morning, in the afternoon and a minute
// before midnight; one station a day, two models, so that the day sums of several units meet.
inline std::vector<TUnitRecord> Units()
{
    std::vector<TUnitRecord> units;
    int n = 0;
    for (int day = 1; day <= 6; ++day) {
        for (const QTime& time : {QTime(0, 0), QTime(9, 30), QTime(15, 0), QTime(23, 59)}) {
            TUnitRecord unit;
            unit.Uid = NewRecordUid();
            unit.Serial = QStringLiteral("SN%1").arg(n, 3, 10, QChar(u'0'));
            unit.Model = n % 2 ? QStringLiteral("SFX-450") : QStringLiteral("ATX-650");
            unit.Station = day % 3 ? QStringLiteral("LINE1-A") : QStringLiteral("LINE1-B");
            unit.Started = QDateTime(QDate(2026, 11, day), time, QTimeZone::utc());
            unit.Ended = unit.Started.addSecs(300);
            unit.Verdict = n % 5 == 3 ? QStringLiteral("FAIL") : QStringLiteral("PASS");
            const double volts = 12.0 + 0.013 * ((n * 7) % 11) - 0.05;
            // The tightest limits over the filter count: a few units were judged tighter.
            unit.Items.push_back({QStringLiteral("voltage"), QStringLiteral("+12V1"), volts,
                                  n % 5 == 0 ? 11.4 : 11.16, n % 7 == 0 ? 12.5 : 12.6, QStringLiteral("PASS")});
            unit.Items.push_back({QStringLiteral("voltage"), QStringLiteral("+5V"),
                                  n % 6 == 2 ? std::optional<double>() : std::optional<double>(5.0 + 0.002 * (n % 9)),
                                  4.75, 5.25, n % 6 == 2 ? QStringLiteral("NOT_MEASURED") : QStringLiteral("PASS")});
            unit.Items.push_back({QStringLiteral("ripple"), QStringLiteral("+12V1"), 10.0 + (n * 13) % 29, std::nullopt,
                                  50.0, QStringLiteral("PASS")});
            if (n % 2)  // only some units have it
                unit.Items.push_back({QStringLiteral("pwrok"), QString(), 150.0 + n, 100.0, std::nullopt,
                                      QStringLiteral("PASS")});
            units.push_back(unit);
            ++n;
        }
    }
    return units;
}

struct TFilterCase {
    const char* Name;
    TResultsFilter Filter;
};

inline std::vector<TFilterCase> Filters()
{
    std::vector<TFilterCase> cases;
    const auto row = [&](const char* name, const QDateTime& from, const QDateTime& to, const QString& model = {},
                         const QString& station = {}, const QString& verdict = {}, const QString& serial = {}) {
        TResultsFilter filter;
        filter.From = from;
        filter.To = to;
        filter.Model = model;
        filter.Station = station;
        filter.Verdict = verdict;
        filter.Serial = serial;
        cases.push_back({name, filter});
    };
    const QTimeZone east = QTimeZone(5 * 3600 + 1800);
    row("everything", {}, {});
    row("whole days", At(2, 0), At(5, 0));
    row("parts of days at both ends", At(1, 9, 30), At(5, 23, 59));
    row("from a moment on", At(3, 12), {});
    row("up to a moment", {}, At(4, 9, 31));
    row("from midnight on", At(4, 0), {});
    row("within one day", At(3, 1), At(3, 23, 59));
    row("two days' parts, no whole day", At(3, 9), At(4, 10));
    row("days of another time zone", QDateTime(QDate(2026, 11, 2), QTime(0, 0), east),
        QDateTime(QDate(2026, 11, 6), QTime(0, 0), east));
    row("a model", At(1, 9, 30), At(6, 0), QStringLiteral("SFX-450"));
    row("a station", {}, {}, {}, QStringLiteral("LINE1-B"));
    row("a verdict over parts of days", At(2, 9), At(6, 10), {}, {}, QStringLiteral("FAIL"));
    row("all three", At(1, 0), At(7, 0), QStringLiteral("ATX-650"), QStringLiteral("LINE1-A"), QStringLiteral("PASS"));
    row("a part of a serial", At(2, 0), At(5, 0), {}, {}, {}, QStringLiteral("SN01"));
    row("nothing matches", At(2, 0), At(5, 0), QStringLiteral("no such model"));
    return cases;
}

inline void AddFilters()
{
    QTest::addColumn<TResultsFilter>("filter");
    for (const TFilterCase& filterCase : Filters())
        QTest::newRow(filterCase.Name) << filterCase.Filter;
}

// The same items in the same order with the same figures; sums taken in another order may
// differ in the last bits of the mean and the spread, nothing else may.
inline bool SameStatistics(const std::vector<TItemStatistics>& fast, const std::vector<TItemStatistics>& rows,
                           QString& difference)
{
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    if (fast.size() != rows.size()) {
        difference = QStringLiteral("%1 items against %2").arg(fast.size()).arg(rows.size());
        return false;
    }
    for (size_t n = 0; n < rows.size(); ++n) {
        const TItemStatistics& a = fast[n];
        const TItemStatistics& b = rows[n];
        if (a.Item != b.Item || a.Rail != b.Rail || a.Count != b.Count || a.Min != b.Min || a.Max != b.Max ||
            a.Lower != b.Lower || a.Upper != b.Upper || !close(a.Mean, b.Mean) || !close(a.StdDev, b.StdDev)) {
            difference = QStringLiteral("%1 %2: count %3/%4, mean %5/%6, sigma %7/%8, min %9/%10, max %11/%12")
                             .arg(b.Item, b.Rail)
                             .arg(a.Count)
                             .arg(b.Count)
                             .arg(a.Mean, 0, 'g', 17)
                             .arg(b.Mean, 0, 'g', 17)
                             .arg(a.StdDev, 0, 'g', 17)
                             .arg(b.StdDev, 0, 'g', 17)
                             .arg(a.Min)
                             .arg(b.Min)
                             .arg(a.Max)
                             .arg(b.Max);
            return false;
        }
    }
    return true;
}

} // namespace StatisticsCases
