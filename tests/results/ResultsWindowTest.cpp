// The Results window on a small database whose figures are known: the filter narrows the list
// and the figures, the statistics table and the charts of the selected item hold the right
// values, a unit's files go where they should, two units side by side; and the window as the
// main window's "Results..." opens it.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <optional>

#include "ResultFileBytes.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/AppSettings.h"
#include "core/AppPaths.h"
#include "results/ResultsDb.h"
#include "ui/ResultsWindow.h"
#include "results/UnitCompare.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphFrame.h"
#include "graphs/GraphState.h"
#include <QScopeGuard>
#include "ui/MainForm.h"

namespace {
// Noon, local time, of a day in November 2026: the window's dates are the user's.
QDateTime Day(int day) { return QDateTime(QDate(2026, 11, day), QTime(12, 0)); }

TUnitRecord Unit(const QString& serial, const QString& model, const QString& station, const QString& verdict,
                 int day, std::vector<TRecordItem> items)
{
    TUnitRecord record;
    record.Uid = NewRecordUid();
    record.Serial = serial;
    record.Model = model;
    record.Station = station;
    record.Operator = "anna";
    // Every test of a unit starts at noon on its day and ends nine minutes later.
    record.Started = Day(day);
    record.Ended = Day(day).addSecs(540);
    record.Verdict = verdict;
    record.Items = std::move(items);
    return record;
}

// A +12V1 reading with limits 11.16 .. 12.6.
TRecordItem Voltage(double volts, const QString& verdict = "PASS") { return {"voltage", "+12V1", volts, 11.16, 12.6, verdict}; }

// Four tests of three units: SN2 failed on the 3rd and passed its retest on the 4th.
std::vector<TUnitRecord> KnownUnits(const QString& folder)
{
    std::vector<TUnitRecord> units{
        Unit("SN1", "ATX-650", "LINE1-A", "PASS", 2, {Voltage(12.0), {"ripple", "+5V", 20, std::nullopt, 50, "PASS"}}),
        Unit("SN2", "ATX-650", "LINE1-B", "FAIL", 3, {Voltage(12.7, "FAIL")}),
        Unit("SN2", "ATX-650", "LINE1-B", "PASS", 4, {Voltage(12.1)}),
        Unit("SN3", "SFX-450", "LINE1-A", "PASS", 5, {Voltage(11.9)}),
    };
    for (TUnitRecord& unit : units) {
        // Files are named by serial and day of the month, so SN2's retest on day 4 is SN2_04.dat.
        // None of these files exists unless a test writes it.
        unit.DataFile = folder + "/" + unit.Serial + "_" + unit.Started.toString("dd") + ".dat";
        unit.ReportFile = folder + "/" + unit.Serial + "_" + unit.Started.toString("dd") + ".pdf";
    }
    return units;
}

void Fill(const QString& file, const std::vector<TUnitRecord>& units)
{
    TResultsDbSettings settings;
    // A SQLite file; opening it creates the database when it is not there yet.
    settings.SqliteFile = file;
    TResultsDb db(settings);
    db.Open();
    for (const TUnitRecord& unit : units)
        QVERIFY(db.Store(unit));
}

template <class T> T* Child(QWidget& window, const char* name)
{
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s in the Results window", name);
    return child;
}

QStringList Column(QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Selects the units of the list with these serials (and test days).
void SelectUnits(QWidget& window, const QStringList& serialsAndDays)
{
    auto* table = Child<QTableWidget>(window, "UnitsTable");
    table->clearSelection();
    // MultiSelection for the loop, so that each selectRow adds to the selection instead of
    // replacing it; the user's mode is put back afterwards.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < table->rowCount(); ++row) {
        // Column 0 holds the start as text beginning "yyyy-MM-dd", so characters 8 and 9 are the
        // day; SN3 on day 5 gives the key "SN3_05".
        const QString key = table->item(row, 1)->text() + "_" + table->item(row, 0)->text().mid(8, 2);
        if (serialsAndDays.contains(key))
            table->selectRow(row);
    }
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every key must have matched exactly one row.
    QCOMPARE(table->selectionModel()->selectedRows().size(), serialsAndDays.size());
}
} // namespace

class ResultsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    QString DbFile() const { return Dir.filePath("results.db"); }

    std::unique_ptr<TResultsWindow> Window()
    {
        TResultsDbSettings settings;
        settings.SqliteFile = DbFile();
        auto window = std::make_unique<TResultsWindow>(settings);
        window->show();
        return window;
    }

private slots:
    void init()
    {
        // Each test starts with an empty folder: no database and none of the units' files.
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
    }

    void ADatabaseThatIsNotThereIsNoResultsYetAndStaysAway()
    {
        auto window = Window();
        QVERIFY(!window->HasDatabase());
        auto* message = Child<QLabel>(*window, "MessageLabel");
        QVERIFY2(message->text().startsWith("There are no results yet"), qPrintable(message->text()));
        QCOMPARE(Child<QTableWidget>(*window, "UnitsTable")->rowCount(), 0);
        // The button is disabled while there is no database, so the click must do nothing.
        Child<QPushButton>(*window, "LoadButton")->click();  // switched off, nothing happens
        window->Refresh();
        // Neither the window nor Refresh may create the database, nor a hidden side file next to
        // it.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The first unit recorded later is there when the window is asked again.
        Fill(DbFile(), {KnownUnits(Dir.path()).front()});
        // The same window picks up the database once a unit has been stored.
        window->Refresh();
        QVERIFY(window->HasDatabase());
        QVERIFY(message->isHidden());
        QCOMPARE(Column(Child<QTableWidget>(*window, "UnitsTable"), 1), QStringList{"SN1"});
        QVERIFY(Child<QPushButton>(*window, "LoadButton")->isEnabled());
    }

    void TheFilterNarrowsTheListAndTheFigures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("serials");  // newest first
        QTest::addColumn<QString>("yield");
        QTest::addColumn<QString>("firstPass");
        // All four tests of three units: 3 of 4 passed. First-pass yield looks at each unit's
        // first test only: SN1 passed, SN2 failed on day 3, SN3 passed, so 2 of 3.
        QTest::newRow("everything") << "" << "" << QStringList{"SN3", "SN2", "SN2", "SN1"}
                                    << "Yield: 75.0 % (3 of 4 units passed)"
                                    << "First-pass yield: 66.7 % (2 of 3 units passed their first test)";
        QTest::newRow("model") << "model" << "SFX-450" << QStringList{"SN3"} << "Yield: 100.0 % (1 of 1 units passed)"
                               << "First-pass yield: 100.0 % (1 of 1 units passed their first test)";
        // Both SN2 tests come from LINE1-B: the retest passed (1 of 2), but the unit's first test
        // failed (0 of 1).
        QTest::newRow("station") << "station" << "LINE1-B" << QStringList{"SN2", "SN2"}
                                 << "Yield: 50.0 % (1 of 2 units passed)"
                                 << "First-pass yield: 0.0 % (0 of 1 units passed their first test)";
        QTest::newRow("verdict") << "verdict" << "FAIL" << QStringList{"SN2"} << "Yield: 0.0 % (0 of 1 units passed)"
                                 << "First-pass yield: 0.0 % (0 of 1 units passed their first test)";
        // Lower-case "n1" still finds SN1, so the serial filter matches without regard to case.
        QTest::newRow("serial") << "serial" << "n1" << QStringList{"SN1"} << "Yield: 100.0 % (1 of 1 units passed)"
                                << "First-pass yield: 100.0 % (1 of 1 units passed their first test)";
        // The retest alone: its unit's first test lies before the range.
        QTest::newRow("dates") << "dates" << "2026-11-04" << QStringList{"SN2"} << "Yield: 100.0 % (1 of 1 units passed)"
                               << "First-pass yield: - (0 of 0 units passed their first test)";
    }

    void TheFilterNarrowsTheListAndTheFigures()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, serials);
        QFETCH(QString, yield);
        QFETCH(QString, firstPass);
        Fill(DbFile(), KnownUnits(Dir.path()));
        auto window = Window();
        QVERIFY(window->HasDatabase());
        if (field == "model" || field == "station" || field == "verdict") {
            auto* box = Child<QComboBox>(*window, field == "model" ? "ModelBox" : field == "station" ? "StationBox" : "VerdictBox");
            const int index = box->findText(value);
            // Index 0 does not count as a match, so the value must be a real entry further down
            // the box.
            QVERIFY(index > 0);
            box->setCurrentIndex(index);
            Child<QPushButton>(*window, "ShowButton")->click();
        } else if (field == "serial") {
            // The serial filter is applied by Return alone, with no click on Show.
            QTest::keyClicks(Child<QLineEdit>(*window, "SerialEdit"), value);
            QTest::keyClick(Child<QLineEdit>(*window, "SerialEdit"), Qt::Key_Return);
        } else if (field == "dates") {
            const QDate day = QDate::fromString(value, Qt::ISODate);
            // For dates, setting the edits is all the test does, so changing them has to refresh
            // the list by itself.
            Child<QDateEdit>(*window, "FromEdit")->setDate(day);
            Child<QCheckBox>(*window, "ToCheck")->setChecked(true);
            Child<QDateEdit>(*window, "ToEdit")->setDate(day);
        }
        QCOMPARE(Column(Child<QTableWidget>(*window, "UnitsTable"), 1), serials);
        QCOMPARE(Child<QLabel>(*window, "YieldLabel")->text(), yield);
        QCOMPARE(Child<QLabel>(*window, "FirstPassLabel")->text(), firstPass);
    }

    void TheStatisticsAndChartsOfAnItemAreThoseOfItsValues()
    {
        const std::vector<TUnitRecord> units = KnownUnits(Dir.path());
        Fill(DbFile(), units);
        auto window = Window();
        auto* stats = Child<QTableWidget>(*window, "StatsTable");
        // Rows are sorted by item name, so ripple comes before voltage.
        QCOMPARE(Column(stats, 0), (QStringList{"ripple", "voltage"}));
        QCOMPARE(Column(stats, 1), (QStringList{"+5V", "+12V1"}));
        // voltage +12V1 over 12.0, 12.7, 12.1, 11.9 judged against 11.16 .. 12.6.
        const int row = 1;
        const auto exact = [&](int column) { return stats->item(row, column)->data(Qt::UserRole).toDouble(); };
        QCOMPARE(stats->item(row, 2)->text(), QString("4"));
        // Mean of 12.0, 12.7, 12.1 and 11.9 is 48.7 / 4 = 12.175.
        QCOMPARE(exact(3), 12.175);
        // Sample standard deviation: the squared deviations add to 0.3875, divided by n − 1 = 3
        // gives 0.12917, whose root is 0.359398.
        QVERIFY(qAbs(exact(4) - 0.359397644) < 1e-6);
        QCOMPARE(exact(5), 11.9);
        QCOMPARE(exact(6), 12.7);
        QCOMPARE(exact(7), 11.16);
        QCOMPARE(exact(8), 12.6);
        // Cpk = min(12.6 − 12.175, 12.175 − 11.16) / (3 × 0.359398) = 0.425 / 1.078193 = 0.394178.
        QVERIFY(qAbs(exact(9) - 0.394178061) < 1e-6);
        // The cell text is rounded for display; the exact values sit under Qt::UserRole.
        QCOMPARE(stats->item(row, 3)->text(), QString("12.175"));
        QCOMPARE(stats->item(row, 9)->text(), QString("0.39"));
        QCOMPARE(stats->item(0, 9)->text(), QString("-"));  // one value has no spread: no Cpk

        // Selecting a statistics row is what draws that item's histogram and trend.
        stats->selectRow(row);
        auto* histogram = Child<QChartView>(*window, "HistogramView")->chart();
        QCOMPARE(histogram->series().size(), 1);
        auto* bars = qobject_cast<QBarSeries*>(histogram->series().front());
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        // Two bins over 11.9 .. 12.7: three values below 12.3, one above.
        QBarSet* set = bars->barSets().front();
        QCOMPARE(set->count(), 2);
        QCOMPARE(set->at(0), 3.0);
        QCOMPARE(set->at(1), 1.0);

        auto* trend = Child<QChartView>(*window, "TrendView")->chart();
        QScatterSeries* points = nullptr;
        QStringList limits;
        for (QAbstractSeries* series : trend->series()) {
            if (auto* scatter = qobject_cast<QScatterSeries*>(series))
                points = scatter;
            else if (auto* line = qobject_cast<QLineSeries*>(series))
                limits << line->objectName() + "=" + QString::number(line->at(0).y()) + ".." + QString::number(line->at(1).y());
        }
        QVERIFY(points);
        // The trend's x values are the test start times in milliseconds since the epoch, one point
        // per test.
        const QList<QPointF> expected{{double(Day(2).toMSecsSinceEpoch()), 12.0}, {double(Day(3).toMSecsSinceEpoch()), 12.7},
                                      {double(Day(4).toMSecsSinceEpoch()), 12.1}, {double(Day(5).toMSecsSinceEpoch()), 11.9}};
        QCOMPARE(points->points(), expected);
        QCOMPARE(limits, (QStringList{"LowerLimitSeries=11.16..11.16", "UpperLimitSeries=12.6..12.6"}));

        // A narrower filter draws the item over its own units.
        Child<QComboBox>(*window, "StationBox")->setCurrentIndex(Child<QComboBox>(*window, "StationBox")->findText("LINE1-A"));
        Child<QPushButton>(*window, "ShowButton")->click();
        // LINE1-A has SN1 and SN3: ripple has one value, voltage two.
        QCOMPARE(Column(stats, 2), (QStringList{"1", "2"}));
        // The row is selected again after Show rebuilds the table; the charts must then hold only
        // LINE1-A's values.
        stats->selectRow(1);
        points = nullptr;
        for (QAbstractSeries* series : trend->series())
            if (auto* scatter = qobject_cast<QScatterSeries*>(series))
                points = scatter;
        QVERIFY(points);
        QCOMPARE(points->points(), (QList<QPointF>{expected[0], expected[3]}));
    }

    void AHistogramCountsEveryValueOnce_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("bins");
        QTest::newRow("none") << QList<double>{} << QList<int>{};
        // A single value, or values that are all the same, make one bin holding all of them.
        QTest::newRow("one value") << QList<double>{5.0} << QList<int>{1};
        QTest::newRow("all alike") << QList<double>{5.0, 5.0, 5.0} << QList<int>{3};
        // Edges belong to the bin above them; the largest value to the last bin.
        QTest::newRow("edges") << QList<double>{0, 2, 3, 5, 6, 9, 9, 9, 9} << QList<int>{2, 2, 5};
        // 1001 values would give more bins than allowed, so this row checks the cap and the two
        // end bins below instead of a full list.
        QTest::newRow("many") << QList<double>(1000, 1.0) + QList<double>{2.0} << QList<int>{};
    }

    void AHistogramCountsEveryValueOnce()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, bins);
        std::vector<TItemValue> items;
        // Only the values matter to the histogram, so the times are left invalid.
        for (double value : values)
            items.push_back({QDateTime(), value});
        const THistogram histogram = MakeHistogram(items);
        int total = 0;
        for (int count : histogram.Bins)
            total += count;
        // However the bins fall, every value is counted exactly once.
        QCOMPARE(total, int(values.size()));
        if (QByteArray(QTest::currentDataTag()) == "many") {
            QCOMPARE(histogram.Bins.size(), size_t(20));  // never more than 20 bins
            QCOMPARE(histogram.Bins.front(), 1000);
            QCOMPARE(histogram.Bins.back(), 1);
        } else {
            QCOMPARE(QList<int>(histogram.Bins.begin(), histogram.Bins.end()), bins);
        }
    }

    void AUnitsFilesGoToTheHooks()
    {
        const std::vector<TUnitRecord> units = KnownUnits(Dir.path());
        Fill(DbFile(), units);
        for (const char* name : {"SN3_05.dat", "SN3_05.pdf"}) {
            // Empty files are enough: the window checks that they exist, and the hooks only take
            // their paths.
            QFile file(Dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto window = Window();
        QStringList loaded, opened;
        window->LoadResultFileHook = [&](const QString& path) { loaded << path; };
        // The comma operator records the path and still returns true, as a PDF viewer that opened
        // would.
        window->OpenPdfHook = [&](const QString& path) { return opened << path, true; };
        SelectUnits(*window, {"SN3_05"});
        Child<QPushButton>(*window, "LoadButton")->click();
        Child<QPushButton>(*window, "OpenPdfButton")->click();
        QCOMPARE(loaded, QStringList{Dir.filePath("SN3_05.dat")});
        QCOMPARE(opened, QStringList{Dir.filePath("SN3_05.pdf")});
        // A successful load and open leave no message.
        QVERIFY(Child<QLabel>(*window, "MessageLabel")->isHidden());

        // A unit whose files are gone says so and calls nothing.
        SelectUnits(*window, {"SN1_02"});
        Child<QPushButton>(*window, "LoadButton")->click();
        // SN1's files were never written, so each button reports the missing file in native
        // separators and leaves its hook uncalled.
        QCOMPARE(Child<QLabel>(*window, "MessageLabel")->text(),
                 "The result file of unit SN1 is not there: " + QDir::toNativeSeparators(Dir.filePath("SN1_02.dat")));
        Child<QPushButton>(*window, "OpenPdfButton")->click();
        QCOMPARE(Child<QLabel>(*window, "MessageLabel")->text(),
                 "The PDF report of unit SN1 is not there: " + QDir::toNativeSeparators(Dir.filePath("SN1_02.pdf")));
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(opened.size(), 1);
    }

    void TwoUnitsSideBySide()
    {
        Fill(DbFile(), KnownUnits(Dir.path()));
        auto window = Window();
        SelectUnits(*window, {"SN3_05", "SN1_02"});
        Child<QPushButton>(*window, "CompareButton")->click();
        auto* table = Child<QTableWidget>(*window, "CompareTable");
        // The older unit first; an item only one unit has shows on its own side.
        QCOMPARE(Column(table, 0), (QStringList{"ripple", "voltage"}));
        // Column 2 is SN1 (the older unit, day 2); ripple exists only there, so the second unit's
        // columns show "-".
        QCOMPARE(Column(table, 2), (QStringList{"20.000", "12.000"}));
        QCOMPARE(Column(table, 4), (QStringList{"-", "11.900"}));
        QCOMPARE(Column(table, 5), (QStringList{"-", "PASS"}));
        // The difference is second minus first: 11.9 − 12.0 = −0.100.
        QCOMPARE(Column(table, 6), (QStringList{"-", "-0.100"}));
        // Ripple has only an upper limit, shown as "<= 50.000".
        QCOMPARE(Column(table, 7), (QStringList{"<= 50.000", "11.160 .. 12.600"}));
        QVERIFY(Child<QLabel>(*window, "CompareLabel")->text().startsWith("First: SN1"));
        // Their result files are not there: no map, and the reason.
        QCOMPARE(Child<QLabel>(*window, "CompareMapLabel")->text(),
                 "No difference map: The result file of unit SN1 is not there: " +
                     QDir::toNativeSeparators(Dir.filePath("SN1_02.dat")));
        QVERIFY(Child<QLabel>(*window, "CompareMap")->isHidden());
    }

    // The difference of two units' cross-load maps from their archived files; a unit whose file
    // has no cross-load run says so.
    void TheDifferenceMapOfTwoUnits()
    {
        const std::vector<TUnitRecord> units = KnownUnits(Dir.path());
        Fill(DbFile(), units);
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(Dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // Both files are zero-filled apart from the cross-load values written below.
        QByteArray first(1323754, '\0'), second(1323754, '\0');
        // +5V (channel 2, nominal 5 V) at row 1, column 3: 5.0 V, then 5.1 V: +2 points.
        ResultBytes::PutFloat(first, ResultBytes::CrossLoadOffset(2, 2), 5.0f);
        ResultBytes::PutFloat(second, ResultBytes::CrossLoadOffset(2, 2), 5.1f);
        ResultBytes::PutFloat(second, ResultBytes::CrossLoadOffset(2, 3), 5.1f);  // the second unit only
        QVERIFY(write("SN1_02.dat", first) && write("SN3_05.dat", second) && write("SN2_04.dat", QByteArray(1323754, '\0')));
        // AppSettings is global, so the dot and colour settings changed here are put back by the
        // scope guard when the test ends, whether it passes or fails.
        const TAppSettings saved = AppSettings;
        const auto restore = qScopeGuard([&] { AppSettings = saved; });
        AppSettings.DotShape = 0;
        AppSettings.DotWidth = 3;
        AppSettings.DotHeight = 3;
        // Giving each colour a different value lets the pixel comparisons tell one colour band
        // from another.
        for (int n = 1; n <= 28; ++n)  // every colour its own
            AppSettings.Color[n] = 0x102030u + uint32_t(n) * 0x050709u;
        auto window = Window();
        SelectUnits(*window, {"SN3_05", "SN1_02"});
        Child<QPushButton>(*window, "CompareButton")->click();
        auto* channel = Child<QComboBox>(*window, "MapChannelBox");
        QVERIFY(channel->isEnabled());
        QCOMPARE(channel->currentText(), "+5V");  // the first channel both measured
        // The point only SN3 has is not counted, which leaves one point measured in both.
        QCOMPARE(Child<QLabel>(*window, "CompareMapLabel")->text(),
                 "+5V: deviation of SN3 minus that of SN1 in percentage points; load points measured in both: 1.");
        auto* map = Child<QLabel>(*window, "CompareMap");
        QVERIFY(map->isVisible());
        const QImage image = map->pixmap().toImage();
        // The middle of the dot for the compared cell, and of the cell next to it, which must keep
        // the painter's empty look.
        const QPoint at = DifferenceMapCell(1, 3) + QPoint(DotWidthPx() / 2, DotHeightPx() / 2);
        const QPoint beside = DifferenceMapCell(1, 4) + QPoint(DotWidthPx() / 2, DotHeightPx() / 2);
        // The expected map is built by hand and drawn with the same painter, so the whole image
        // can be compared pixel for pixel.
        const TDifferenceMap expected = [] {
            TDifferenceMap difference;
            difference.Channel = 2;
            difference.Points[1][3] = 2.0;
            return difference;
        }();
        const QImage painted = PaintDifferenceMap(expected, "SN3 minus SN1", "+5V deviation difference");
        QCOMPARE(image.size(), painted.size());
        // GraphColor(10) is the palette colour the painter uses for a difference of +2 points.
        QCOMPARE(image.pixel(at), ColorOf(GraphColor(10)).rgb());  // +2 points
        QCOMPARE(image.pixel(at), painted.pixel(at));
        QCOMPARE(image.pixel(beside), painted.pixel(beside));
        QCOMPARE(image, painted);

        // Another channel: nothing measured in both.
        channel->setCurrentIndex(channel->findText("+12V1"));
        // Only +5V was written, so no +12V1 load point exists in both files.
        QCOMPARE(Child<QLabel>(*window, "CompareMapLabel")->text(), "+12V1: no load point was measured in both units.");

        // SN2_04.dat is all zeros, so SN2 has no cross-load run and there can be no map; the
        // channel box is disabled as well.
        SelectUnits(*window, {"SN2_04", "SN1_02"});
        Child<QPushButton>(*window, "CompareButton")->click();
        QVERIFY2(Child<QLabel>(*window, "CompareMapLabel")->text().startsWith("No difference map: Unit SN2 has no cross-load run"),
                 qPrintable(Child<QLabel>(*window, "CompareMapLabel")->text()));
        QVERIFY(map->isHidden());
        QVERIFY(!channel->isEnabled());
    }
};

TARVIK_TEST(ResultsWindowTest)

// The window as the main window's File menu opens it, on the program's own database.
class ResultsMenuTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

    TResultsWindow* OpenFromMenu(TMForm& form)
    {
        form.findChild<QAction*>("mResults")->trigger();
        auto* window = form.findChild<TResultsWindow*>();
        // A window that exists but is not shown counts as not opened.
        if (window && !window->isVisible())
            return nullptr;
        return window;
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    void WithoutADatabaseItSaysSo()
    {
        TMForm& form = Fixture->Open();
        TResultsWindow* window = OpenFromMenu(form);
        QVERIFY(window);
        QVERIFY(!window->HasDatabase());
        // The message names the program's own database path, and that file must still not exist
        // afterwards.
        QVERIFY(Child<QLabel>(*window, "MessageLabel")->text().contains(QDir::toNativeSeparators(ResultsDatabasePath())));
        QVERIFY(!QFile::exists(ResultsDatabasePath()));
        // Triggering the action again must bring back the same window instead of making a second
        // one.
        QCOMPARE(OpenFromMenu(form), window);  // one window, brought forward again
    }

    void LoadingAUnitPutsItsFileIntoTheMainWindow()
    {
        QByteArray file(1323754, '\0');
        ResultBytes::PutFloat(file, ResultBytes::CrossLoadOffset(4, 201), 12.06f);
        // The vendor name is planted at a fixed place in the file; after loading, the main
        // window's settings must show it.
        file[1322000] = char(7);
        file.replace(1322001, 7, "Voltaic");
        Fixture->WriteFile("SN9.dat", file);
        TUnitRecord unit = Unit("SN9", "ATX-650", "LINE1-A", "PASS", 9, {Voltage(12.06)});
        unit.DataFile = Fixture->Path("SN9.dat");
        // SQLite does not create missing folders, so the database's folder is made before Fill.
        QDir().mkpath(QFileInfo(ResultsDatabasePath()).path());
        Fill(ResultsDatabasePath(), {unit});

        TMForm& form = Fixture->Open();
        TResultsWindow* window = OpenFromMenu(form);
        QVERIFY(window && window->HasDatabase());
        SelectUnits(*window, {"SN9_09"});
        Child<QPushButton>(*window, "LoadButton")->click();
        // Loading goes straight into the main window, without any dialog.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("Voltaic"));
    }
};

TARVIK_TEST(ResultsMenuTest)
#include "ResultsWindowTest.moc"
