// The report's graphs are painted off the window: with no window at all they are all there,
// at the sizes the window would give them; with the window up it keeps its page, its images
// and what it counts as painted.

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <optional>

#include "TestRegistry.h"
#include "WindowFixture.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"
#include "config/SettingsFile.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphState.h"
#include "report/TestReport.h"
#include "core/Fonts.h"
#include "ui/MainForm.h"

class ReportGraphsTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

private slots:
    void initTestCase() { RegisterTahoma(); }
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    void EveryGraphWithoutAWindow()
    {
        ReadSettingsFile();  // none there: the defaults, dots of 5 x 5 px
        FillRandomResults();
        TAutoTestParams& fields = AppSettings.AutoTestParams;
        fields.l_max_power = 200;
        fields.h_max_power = 1200;
        fields.t_max_power = 1000;
        fields.rails_12V = 2;
        fields.power_5vstb = 50;

        const QWidgetList widgetsBefore = QApplication::topLevelWidgets();
        const QList<TReportGraph> graphs = PaintReportGraphs(nullptr);
        // No window, nor any other widget, was made to paint them.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(widgetsBefore.contains(widget), qPrintable(widget->objectName()));
        QStringList captions;
        for (const TReportGraph& graph : graphs) {
            captions << graph.Caption;
            // The maps fit the designed page; the curves' 100 rows and the fan graph's axis
            // 40 px further right grow it, as on the window.
            const bool curve = graph.Caption.contains("/") || graph.Caption.startsWith("+5Vstb");
            const int width = graph.Caption.startsWith("Temperature") ? 1196 : 1156;
            QCOMPARE(graph.Bitmap.size(), QSize(width, curve ? 686 : 552));
        }
        QCOMPARE(captions, QStringList({"Cross-load map, +3.3V", "Cross-load map, +5V", "Cross-load map, +12V summary",
                                        "Noise map, +3.3V", "Noise map, +5V", "Noise map, +12V1", "PFC / efficiency",
                                        "Temperature / fans", "+5Vstb run"}));
        // Nothing counts as painted afterwards: there is no window that shows it.
        for (int n = 1; n <= GraphCount; ++n)
            QVERIFY(!GraphDrawnFlags[n]);
    }

    void TheWindowKeepsWhatItShows()
    {
        TMForm& form = Fixture->Open();
        FillRandomResults();
        form.PC->setCurrentWidget(form.TabKHX);  // paints the +3.3V map
        QVERIFY(GraphDrawnFlags[1]);
        const QImage shown = GraphImages[1]->Bitmap().copy();
        const QSize size = form.size();

        const QList<TReportGraph> graphs = PaintReportGraphs(nullptr);
        QVERIFY(graphs.size() >= 6);
        QCOMPARE(form.PC->currentWidget(), form.TabKHX);
        QCOMPARE(form.KHX_GPC->currentIndex(), 0);
        QCOMPARE(form.size(), size);
        QCOMPARE(GraphImages[1]->Bitmap(), shown);
        // The graphs the window never showed are neither drawn on its images nor counted.
        for (int n = 2; n <= GraphCount; ++n) {
            QVERIFY2(GraphImages[n]->Bitmap().isNull(), qPrintable(QString::number(n)));
            QVERIFY(!GraphDrawnFlags[n]);
        }
    }
};

TARVIK_TEST(ReportGraphsTest)
#include "ReportGraphsTest.moc"
