// Two units compared: the difference of their cross-load maps, point by point and as painted,
// their result files read without touching the program's own results, and their items side by
// side when each has items the other lacks.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

#include "ResultFileBytes.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphFrame.h"
#include "results/UnitCompare.h"

namespace {
// Builds the grids on the heap and zeroes every byte, so each channel, row and column starts at
// voltage 0, which the comparison treats as not measured; the tests then set only the points they
// need.
std::unique_ptr<TCrossLoadGrids> EmptyGrids()
{
    auto grids = std::make_unique<TCrossLoadGrids>();
    std::memset(static_cast<void*>(grids.get()), 0, sizeof(TCrossLoadGrids));
    return grids;
}

// Reads the pixel half a dot's width and height past the cell position DifferenceMapCell gives,
// i.e. inside the dot painted for that row and column.
QRgb PixelOfPoint(const QImage& image, int row, int column)
{
    const QPoint at = DifferenceMapCell(row, column);
    return image.pixel(at.x() + DotWidthPx() / 2, at.y() + DotHeightPx() / 2);
}

// Turns a colour index into the RGB value it paints; since init gives every index its own settings
// colour, equal pixels here mean equal indexes.
QRgb Colour(int n) { return ColorOf(GraphColor(n)).rgb(); }
} // namespace

class UnitCompareTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;
    // Copy of the global settings taken in init and written back in cleanup, so this test's dot
    // shape, dot size and colours do not reach other tests.
    TAppSettings Saved;

private slots:
    void init()
    {
        Saved = AppSettings;
        AppSettings.DotShape = 0;
        AppSettings.DotWidth = 4;
        AppSettings.DotHeight = 4;
        // Index 1 gets 0x152739 and index 2 gets 0x1A2E42, each step adding the same amount, so
        // colour 2, colour 7 and the background all paint different pixels.
        for (int n = 1; n <= 28; ++n)  // every colour its own
            AppSettings.Color[n] = 0x102030u + uint32_t(n) * 0x050709u;
    }
    void cleanup() { AppSettings = Saved; }

    // +12V1 (channel 4, nominal 12 V): the second unit's deviation minus the first's.
    void TheDifferenceOfTwoHandBuiltMaps()
    {
        auto first = EmptyGrids();
        auto second = EmptyGrids();
        (*first)[4][1][1].voltage = 12.0f;    // 0 %
        (*second)[4][1][1].voltage = 12.3f;   // +2.5 %: +2.5 points
        (*first)[4][30][100].voltage = 12.54f;  // +4.5 %
        (*second)[4][30][100].voltage = 12.0f;  // 0 %: -4.5 points
        (*first)[4][60][200].voltage = 12.0f;
        (*second)[4][60][200].voltage = 12.0f;  // the same: 0
        (*first)[4][10][10].voltage = 12.0f;    // measured in the first only
        (*second)[5][10][10].voltage = 12.0f;   // another channel

        // Only points measured in both maps on channel 4 count: [1][1], [30][100] and [60][200]
        // give Common 3, while [10][10] (first only) and the channel 5 point do not.
        const TDifferenceMap map = CrossLoadDifference(*first, *second, 4);
        QCOMPARE(map.Channel, 4);
        QCOMPARE(map.Common, 3);
        // The tolerance allows for float voltages such as 12.3f not being exact, which puts the
        // difference a little off 2.5.
        QVERIFY(std::abs(*map.Points[1][1] - 2.5) < 1e-4);
        QVERIFY(std::abs(*map.Points[30][100] + 4.5) < 1e-4);
        QCOMPARE(*map.Points[60][200], 0.0);
        QVERIFY(!map.Points[10][10]);
        QVERIFY(!map.Points[2][2]);
        // Channel 4 is the lowest channel with a point in both maps; channel 5 has one in the
        // second map only.
        QCOMPARE(FirstCommonChannel(*first, *second), 4);
        QCOMPARE(CrossLoadDifference(*first, *second, 5).Common, 0);

        // Painted with the cross-load maps' own colours: +2.5 in colour 10, -4.5 in colour 2, 0 in
        // colour 7, nothing to compare in the background.
        const QImage image = PaintDifferenceMap(map, "SN2 minus SN1", "+12V1 deviation difference");
        // The +2.5 pixel is first tied to whatever index DeviationColorIndex picks, and that index
        // is then pinned to 10.
        QCOMPARE(PixelOfPoint(image, 1, 1), Colour(DeviationColorIndex(2.5)));
        QCOMPARE(DeviationColorIndex(2.5), 10);
        QCOMPARE(PixelOfPoint(image, 30, 100), Colour(2));
        QCOMPARE(PixelOfPoint(image, 60, 200), Colour(7));
        // A point measured in one map only paints the background, the same as a point measured in
        // neither.
        QCOMPARE(PixelOfPoint(image, 10, 10), Colour(BackgroundColor));
        QCOMPARE(PixelOfPoint(image, 2, 2), Colour(BackgroundColor));
    }

    void AResultFileIsReadForItsMapOnly()
    {
        // A zeroed buffer the size of a result file; CrossLoadOffset's index runs row by row, 200
        // points to a row, so 201 = (2-1)*200 + (2-1) is row 2, column 2, and 11999 = 59*200 + 199
        // is row 60, column 200.
        QByteArray bytes(1323754, '\0');
        ResultBytes::PutFloat(bytes, ResultBytes::CrossLoadOffset(4, 201), 12.06f);  // row 2, column 2
        ResultBytes::PutFloat(bytes, ResultBytes::CrossLoadOffset(11, 11999), 11.5f);  // the last point
        QFile file(Dir.filePath("unit.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        // A value planted in the program's own grids beforehand must still be there after the
        // read, which shows ReadCrossLoadGrids fills grids of its own.
        ResultStore.CrossLoadGrid[4][2][2].voltage = 3.0f;
        const std::unique_ptr<TCrossLoadGrids> grids = ReadCrossLoadGrids(Dir.filePath("unit.dat"), "SN1");
        QCOMPARE((*grids)[4][2][2].voltage, 12.06f);
        QCOMPARE((*grids)[11][60][200].voltage, 11.5f);
        QCOMPARE((*grids)[4][1][1].voltage, 0.0f);
        QCOMPARE(ResultStore.CrossLoadGrid[4][2][2].voltage, 3.0f);  // the program's results untouched
        // Put back to zero so later tests find the program's results as they were.
        ResultStore.CrossLoadGrid[4][2][2].voltage = 0;
    }

    // Each row gives the path to read and the start of the error message expected: a file holding
    // only a noise value, an empty file, a name that does not exist, and no path at all.
    void NothingToCompareIsSaidPlainly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QByteArray noRun(1323754, '\0');
        ResultBytes::PutFloat(noRun, ResultBytes::NoiseOffset(4, 0), 1.0f);  // noise only
        QTest::newRow("no cross-load run") << "unit.dat" << noRun << "Unit SN7 has no cross-load run in its result file";
        QTest::newRow("an empty file") << "unit.dat" << QByteArray() << "Unit SN7 has no cross-load run in its result file";
        QTest::newRow("no file") << "gone.dat" << QByteArray() << "The result file of unit SN7 is not there";
        QTest::newRow("none recorded") << "" << QByteArray() << "No result file was recorded for unit SN7.";
    }
    void NothingToCompareIsSaidPlainly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // unit.dat is written on every row, empty when no bytes are given, so the "no file" row
        // has to name gone.dat to miss it.
        QFile file(Dir.filePath("unit.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        try {
            // The grids returned are discarded; if no EResultsError is thrown, QFAIL ends the
            // test.
            ReadCrossLoadGrids(name.isEmpty() ? QString() : Dir.filePath(name), "SN7");
            QFAIL("read");
        } catch (const EResultsError& error) {
            // Only the start of the message is checked, so text after it does not matter; on a
            // mismatch the whole message is printed.
            QVERIFY2(error.Message.startsWith(message), qPrintable(error.Message));
        }
    }

    void ItemsSideBySideWhenTheSetsDiffer()
    {
        TUnitRecord first;
        first.Items = {{"voltage", "+12V1", 12.0, 11.16, 12.6, "PASS"},
                       {"ripple", "+5V", 20.0, std::nullopt, 50.0, "PASS"},
                       {"pwrok", "", 180.0, 100.0, std::nullopt, "PASS"}};
        TUnitRecord second;
        second.Items = {{"voltage", "+12V1", 11.9, 11.4, 12.6, "PASS"},
                        {"voltage", "+5V", std::nullopt, 4.75, 5.25, "NOT_MEASURED"},
                        {"efficiency_50", "", 88.5, 82.0, std::nullopt, "PASS"},
                        {"ripple", "+5V", 45.0, std::nullopt, 40.0, "FAIL"}};  // judged against a tighter limit
        // Rows come out sorted by item, then rail, whatever order each unit lists its items in,
        // with one row for each item either unit has.
        const std::vector<TCompareRow> rows = CompareItems(first, second);
        QStringList keys, limits, differences;
        for (const TCompareRow& row : rows) {
            // A dash marks the side that lacks the item.
            keys << row.Item + " " + row.Rail + ": " + (row.First ? row.First->Verdict : "-") + " " +
                        (row.Second ? row.Second->Verdict : "-");
            limits << row.LimitsText();
            differences << (row.Difference() ? QString::number(*row.Difference(), 'f', 3) : "-");
        }
        QCOMPARE(keys, (QStringList{"efficiency_50 : - PASS", "pwrok : PASS -", "ripple +5V: PASS FAIL",
                                    "voltage +12V1: PASS PASS", "voltage +5V: - NOT_MEASURED"}));
        // One bound shows as ">=" or "<=", two bounds as "low .. high", all with three decimals;
        // when both units have the item, both limit texts appear joined by " / ", and a single
        // unit's item shows its limits alone.
        QCOMPARE(limits, (QStringList{">= 82.000", ">= 100.000", "<= 50.000 / <= 40.000",
                                      "11.160 .. 12.600 / 11.400 .. 12.600",
                                      "4.750 .. 5.250"}));
        // The difference is the second value minus the first, e.g. 45 - 20 = 25 and 11.9 - 12.0 =
        // -0.1, and a dash when either value is missing, as for the unmeasured +5V.
        QCOMPARE(differences, (QStringList{"-", "-", "25.000", "-0.100", "-"}));
    }
};

TARVIK_TEST(UnitCompareTest)
#include "UnitCompareTest.moc"
