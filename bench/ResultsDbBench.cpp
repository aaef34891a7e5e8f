// The results database at a line's scale: fills an SQLite database with simulated units (each
// with the items a full plan judges) and prints the time to store one unit's record, to filter a
// month and compute its yield and item statistics (added up from the day sums, and for
// comparison from the item rows alone), to list its units, and to open the Results
// window on the database (offscreen: the window shows the last week on record, drawn once).
// Never fails on time.
//   bench_results [units] [--screenshot FILE.png]
// (default 100000 units: a line's year and more at 1,000 units a day). With --screenshot the
// window, the first item's histogram and trend on show, is also saved as a picture, and beside it
// (FILE-compare.png) the window comparing the two newest units, which then have result files.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchReport.h"
#include "autotests/ResultFile.h"
#include "config/SettingsFile.h"
#include "core/Definitions.h"
#include "results/ResultsDb.h"
#include "ui/ResultsWindow.h"

namespace {
const char* const Rails[] = {"+3.3V", "+5V", "+12V1", "+12V2", "+12V3", "+12V4", "-12V", "+5Vsb",
                             "+12V5", "+12V6", "+12V7", "+12V8"};
const double Nominal[] = {3.3, 5, 12, 12, 12, 12, -12, 5, 12, 12, 12, 12};

// A unit tested `n` units after the first, 1,000 a day.
TUnitRecord SimulatedUnit(int n, QRandomGenerator& random)
{
    TUnitRecord unit;
    unit.Uid = NewRecordUid();
    unit.Serial = QStringLiteral("SN%1").arg(n, 8, 10, QChar(u'0'));
    unit.Model = n % 3 ? QStringLiteral("ATX-650") : QStringLiteral("SFX-450");
    unit.Station = QStringLiteral("LINE1-%1").arg(QChar(u'A' + n % 4));
    unit.Operator = QStringLiteral("operator");
    unit.Plan = QStringLiteral("full.ini");
    unit.LimitsProfile = QStringLiteral("ATX 3.x");
    unit.Started = QDateTime(QDate(2026, 1, 1), QTime(6, 0), QTimeZone::utc()).addSecs(qint64(n) * 86400 / 1000);
    unit.Ended = unit.Started.addSecs(540);
    bool passed = true;
    for (int rail = 0; rail < 12; ++rail) {
        const double nominal = Nominal[rail];
        const double volts = nominal * (1 + random.bounded(0.085) - 0.03);
        const bool inside = std::abs(volts - nominal) <= std::abs(nominal) * 0.05;
        passed = passed && inside;
        unit.Items.push_back({QStringLiteral("voltage"), QLatin1String(Rails[rail]), volts,
                              nominal - std::abs(nominal) * 0.05, nominal + std::abs(nominal) * 0.05,
                              inside ? QStringLiteral("PASS") : QStringLiteral("FAIL")});
        const double ripple = 10 + random.bounded(30.0);
        unit.Items.push_back({QStringLiteral("ripple"), QLatin1String(Rails[rail]), ripple, std::nullopt, 50.0,
                              ripple <= 50 ? QStringLiteral("PASS") : QStringLiteral("FAIL")});
    }
    for (const char* load : {"10", "20", "50", "100"})
        unit.Items.push_back({QStringLiteral("efficiency_%1").arg(QLatin1String(load)), QString(),
                              85 + random.bounded(6.0), 82.0, std::nullopt, QStringLiteral("PASS")});
    unit.Items.push_back({QStringLiteral("pwrok"), QString(), 150 + random.bounded(80.0), 100.0, 250.0,
                          QStringLiteral("PASS")});
    unit.Verdict = passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    return unit;
}

// A result file whose cross-load run sags with the load as a real unit's does, by `sag` per cent
// of nominal at full load: what the Results window compares two units on.
bool WriteSimulatedResultFile(const QString& path, double sag, QRandomGenerator& random)
{
    QByteArray bytes(int(ResultFileSize), '\0');
    for (int channel = 1; channel <= LoadChannelCount; ++channel) {
        const double nominal = NominalVoltage[channel];
        for (int point = 0; point < GridPoints; ++point) {
            const int row = PointRow(point), column = PointColumn(point);
            // The +12V rails sag with the +12V load (columns), the others with theirs (rows).
            const double load = channel >= 4 ? column / 200.0 : row / 60.0;
            const double cross = channel >= 4 ? row / 60.0 : column / 200.0;
            const double percent = 1.5 - sag * load * load - 1.0 * cross * load + random.bounded(0.2);
            const float volts = float(nominal * (1 + percent / 100));
            std::memcpy(bytes.data() + 96000 * (channel - 1) + 8 * point, &volts, sizeof volts);
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double Ms(QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString screenshot;
    if (const int at = int(args.indexOf(QStringLiteral("--screenshot"))); at >= 0 && at + 1 < args.size()) {
        screenshot = args[at + 1];
        args.remove(at, 2);
    }
    const int units = !args.isEmpty() ? std::max(100, args.front().toInt()) : 100000;
    if (!screenshot.isEmpty()) {
        // The maps in the colours, dot size and load scales the program would use.
        ReadSettingsFile();
        ReadAutoTestSection();
    }
    QTemporaryDir dir;
    TResultsDbSettings settings;
    settings.SqliteFile = qEnvironmentVariable("BENCH_RESULTS_DB", dir.filePath(QStringLiteral("results.db")));
    TResultsDb db(settings);
    db.Open();
    QRandomGenerator random(42);

    std::vector<double> store;
    QElapsedTimer timer, all;
    all.start();
    for (int n = 0; n < units; ++n) {
        TUnitRecord unit = SimulatedUnit(n, random);
        // The two newest units with result files, to compare them in the window's picture.
        if (!screenshot.isEmpty() && n >= units - 2) {
            unit.DataFile = dir.filePath(unit.Serial + QStringLiteral(".dat"));
            if (!WriteSimulatedResultFile(unit.DataFile, n == units - 1 ? 7.0 : 4.0, random))
                std::fprintf(stderr, "could not write %s\n", qPrintable(unit.DataFile));
        }
        timer.start();
        db.Store(unit);
        if (n % 100 == 0 || n >= units - 200)
            store.push_back(Ms(timer));
    }
    std::printf("filled %d units (%zu items each) in %.1f s\n", units, SimulatedUnit(0, random).Items.size(),
                all.nsecsElapsed() / 1e9);

    // The last month of the filled range.
    TResultsFilter month;
    month.To = SimulatedUnit(units - 1, random).Started.addSecs(1);
    month.From = month.To.addDays(-30);
    std::vector<double> yield, statistics, rowStatistics, list;
    TYield figures;
    size_t items = 0, listed = 0;
    for (int run = 0; run < 5; ++run) {
        timer.start();
        figures = db.Yield(month);
        yield.push_back(Ms(timer));
        timer.start();
        items = db.Statistics(month).size();
        statistics.push_back(Ms(timer));
        timer.start();
        db.RowStatistics(month);
        rowStatistics.push_back(Ms(timer));
        timer.start();
        listed = db.Units(month).size();
        list.push_back(Ms(timer));
    }
    std::printf("a month: %d units, yield %.1f %%, first-pass yield %.1f %%, %zu items, %zu units listed\n",
                figures.Units, 100 * figures.Yield(), 100 * figures.FirstPassYield(), items, listed);
    // The Results window from nothing to drawn: it opens the database itself.
    std::vector<double> window;
    for (int run = 0; run < 3; ++run) {
        timer.start();
        TResultsWindow results(settings);
        results.show();
        results.grab();
        window.push_back(Ms(timer));
        if (run == 0 && !screenshot.isEmpty()) {
            auto* statistics = results.findChild<QTableWidget*>(QStringLiteral("StatsTable"));
            const QList<QTableWidgetItem*> rail = statistics->findItems(QStringLiteral("+12V1"), Qt::MatchExactly);
            for (QTableWidgetItem* cell : rail)
                if (statistics->item(cell->row(), 0)->text() == QLatin1String("voltage"))
                    statistics->selectRow(cell->row());
            results.resize(1400, 820);
            if (!results.grab().save(screenshot))
                std::fprintf(stderr, "could not save %s\n", qPrintable(screenshot));
            // The two newest units compared, beside it.
            auto* list = results.findChild<QTableWidget*>(QStringLiteral("UnitsTable"));
            list->setSelectionMode(QAbstractItemView::MultiSelection);
            list->clearSelection();
            list->selectRow(0);
            list->selectRow(1);
            results.findChild<QPushButton*>(QStringLiteral("CompareButton"))->click();
            auto* channel = results.findChild<QComboBox*>(QStringLiteral("MapChannelBox"));
            channel->setCurrentIndex(channel->findText(QStringLiteral("+12V1")));
            const QString comparePicture = QString(screenshot).replace(QLatin1String(".png"), QLatin1String("-compare.png"));
            if (!results.grab().save(comparePicture))
                std::fprintf(stderr, "could not save %s\n", qPrintable(comparePicture));
        }
    }

    Report("store one unit's record", store);
    Report("a month's yield", yield);
    Report("a month's item statistics", statistics);
    Report("a month's statistics, rows alone", rowStatistics);
    Report("a month's units (first 1,000)", list);
    Figure("results_store_ms", Median(store));
    Figure("results_month_statistics_ms", Median(yield) + Median(statistics));
    Report("open the Results window", window);
    Figure("results_window_open_ms", Median(window));
    return 0;
}
