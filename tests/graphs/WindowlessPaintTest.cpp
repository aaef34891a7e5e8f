// The painters with no main window at all: a map and a curve drawn from the store, the
// configuration and the front-panel values alone, into bitmaps of the size the designed
// window gives, and no widget made on the way.

#include <QApplication>
#include <QTest>
#include <optional>

#include "GraphTestSupport.h"
#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "autotests/ResultStore.h"
#include "config/AppSettings.h"
#include "config/SettingsFile.h"
#include "graphs/CurveGraphs.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphFrame.h"
#include "graphs/GraphState.h"
#include "graphs/LoadMaps.h"
#include "graphs/OffscreenGraphs.h"
#include "ui/Fonts.h"

using namespace GraphTest;

namespace {
// The fields of the front panel as the tests give them: +3.3V/+5V 200 W, +12V 1200 W, total
// 1000 W, two 12V rails, +5Vstb 50 W.
TFrontPanelValues Fields()
{
    TFrontPanelValues values;
    const char* texts[7] = {"200", "1200", "1000", "2", "0", "200", "50"};
    for (int f = 1; f <= 7; ++f)
        values.Field[f] = QString::fromLatin1(texts[f - 1]);
    return values;
}
} // namespace

class WindowlessPaintTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;
    QWidgetList WidgetsBefore;

private slots:
    void initTestCase() { RegisterTahoma(); }
    void init()
    {
        Fixture.emplace();
        WidgetsBefore = QApplication::topLevelWidgets();
        ReadSettingsFile();  // none there: the defaults, dots of 5 x 5 px
        UseTestPalette();
        QVERIFY(!GraphWindowPresent());
    }
    void cleanup()
    {
        // Nothing on the way made a window or any other widget.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(WidgetsBefore.contains(widget), qPrintable(widget->objectName()));
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void AMapCellTakesItsBand_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<float>("voltage");
        QTest::addColumn<int>("color");
        QTest::newRow("+12V1 +4.5 %") << 1 << 1 << 12.54f << 12;
        QTest::newRow("+12V1 nominal") << 30 << 100 << 12.0f << 7;
        QTest::newRow("+12V1 -5 %") << 60 << 200 << 11.4f << 1;
        QTest::newRow("no measurement") << 10 << 50 << 0.0f << BackgroundColor;
    }
    void AMapCellTakesItsBand()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(float, voltage);
        QFETCH(int, color);
        ResultStore.CrossLoadGrid[4][row][column].voltage = voltage;
        PaintCrossLoadMap(4);

        const QImage& bitmap = GraphBitmap(4);
        // 200 columns of 5 px from x = 60, the margins; the rows fit the designed page.
        QCOMPARE(bitmap.size(), QSize(1156, 552));
        QVERIFY(GraphDrawnFlags[4]);
        const QPoint origin = CellOrigin(DefaultLeft, 380, 5, 5, row, column);
        QCOMPARE(ColorNumberIn(bitmap, origin.x(), origin.y()), color);
        QCOMPARE(ColorNumberIn(bitmap, origin.x() + 4, origin.y() + 4), color);
        // The axes are drawn black, the deviation legend in its colours.
        QCOMPARE(ColorNumberIn(bitmap, DefaultLeft, 300), 0);
        QCOMPARE(ColorNumberIn(bitmap, 1060 - 200 + 7, 22), 1);
    }

    void ACurveIsDrawnAtItsValue()
    {
        for (int s = 0; s < RunSteps; ++s)
            ResultStore.EfficiencyRun.ratios[s].powerFactor = 50;
        {
            TOffscreenGraphs offscreen(Fields());
            PaintEfficiencyGraph();
            const QImage bitmap = offscreen.Painted(EfficiencyImage);
            QVERIFY(!bitmap.isNull());
            // 100 rows of 5 px: the axis at y = 580, the plot 110 px above the readout panel.
            QCOMPARE(bitmap.size(), QSize(1156, 686));
            // Power factor 50 lies half-way up the scale of 100: y = 580 - 250.
            for (const int x : {61, 300, 700, 1050}) {
                int y = 300;
                while (y < 360 && ColorNumberIn(bitmap, x, y) != 15)
                    ++y;
                QVERIFY2(y >= 329 && y <= 331, qPrintable(QStringLiteral("x = %1: y = %2").arg(x).arg(y)));
            }
            // No efficiency was measured: no curve of its colour in the plot.
            for (int y = PlotTop; y < 580; ++y)
                QVERIFY(ColorNumberIn(bitmap, 500, y) != 16);
        }
        // The offscreen paint leaves nothing painted behind it.
        QVERIFY(!GraphDrawnFlags[EfficiencyImage]);
    }

    void AnEmptyMaximumPowerLeavesTheCurveUndrawn()
    {
        TFrontPanelValues fields = Fields();
        fields.Field[3].clear();
        TOffscreenGraphs offscreen(fields);
        PaintEfficiencyGraph();
        QVERIFY(offscreen.Painted(EfficiencyImage).isNull());
    }
};

TARVIK_TEST(WindowlessPaintTest)
#include "WindowlessPaintTest.moc"
