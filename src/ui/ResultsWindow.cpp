/*
 * A results browser that filters recorded units by date range, model, station, verdict and part of
 * the serial number, and shows their yield, a list of units and per-item statistics from a
 * TResultsDb. Every filter control leads to Refresh, which stores the applied filter in Shown,
 * refills Listed and Stats, and then ShowStatistics fills the statistics table from Stats.
 * Selecting a statistics row calls ShowSelectedItem, which asks Db for that item's values under
 * Shown and draws a histogram and a trend. The Compare tab takes exactly two selected units, lists
 * their items side by side, and keeps their cross-load grids in FirstGrids and SecondGrids so
 * ShowCompareMap can redraw the difference map for whichever channel is chosen. Db stays null
 * while no database could be opened, and the Opening flag keeps OpenDatabase and Refresh from
 * calling each other in a loop.
 */
#include "ui/ResultsWindow.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QtCharts/QDateTimeAxis>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QtCharts/QLineSeries>
#include <QLocale>
#include <QPen>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QtCharts/QScatterSeries>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtCharts/QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/AppPaths.h"
#include "core/Definitions.h"
#include "results/UnitCompare.h"

namespace {
// Only the SQLite file path is set here, to ResultsDatabasePath(); every other field keeps its
// TResultsDbSettings default.
TResultsDbSettings DefaultSettings()
{
    TResultsDbSettings settings;
    settings.SqliteFile = ResultsDatabasePath();
    return settings;
}

// Fixed-point text with three decimals by default, so 1.23456 shows as "1.235".
QString Number(double value, int decimals = 3) { return QString::number(value, 'f', decimals); }

// An absent value shows as "-", so empty limits or Cpk read as a dash rather than as zero.
QString Optional(const std::optional<double>& value, int decimals = 3)
{
    return value ? Number(*value, decimals) : QStringLiteral("-");
}

// A cell that shows `text` and keeps `value` (the exact figure) beside it.
QTableWidgetItem* Cell(const QString& text, const QVariant& value = {})
{
    // The flags leave out ItemIsEditable, and the exact value goes under Qt::UserRole only when
    // the QVariant is valid, so an absent figure stores nothing there.
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (value.isValid())
        cell->setData(Qt::UserRole, value);
    return cell;
}

// An absent value becomes an invalid QVariant, which Cell then leaves out of UserRole.
QVariant Exact(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

// Each table starts with zero rows, selects whole rows, hides row numbers, refuses editing and
// stretches its last column over the remaining width.
QTableWidget* Table(const QStringList& headers, const QString& name, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// A zero whole gives "-" instead of dividing by zero; 47 of 50 gives "94.0 %".
QString Percent(int part, int whole)
{
    return whole ? QString::number(100.0 * part / whole, 'f', 1) + QStringLiteral(" %") : QStringLiteral("-");
}

// An item with an empty rail keeps its bare name; otherwise the rail follows after a space, so
// item "A" with rail "B" becomes "A B".
QString ItemName(const QString& item, const QString& rail)
{
    return rail.isEmpty() ? item : item + QStringLiteral(" ") + rail;
}
} // namespace

// The bin count is the square root of the value count rounded up, clamped to between 1 and
// maxBins, and a maxBins below 1 is treated as 1. When every value is equal there is one bin. An
// empty vector returns a histogram with no bins and default Low and High.
THistogram MakeHistogram(const std::vector<TItemValue>& values, int maxBins)
{
    THistogram histogram;
    if (values.empty())
        return histogram;
    // Only Value takes part in the ordering, so among equal values the first one found is used.
    const auto [low, high] = std::minmax_element(values.begin(), values.end(),
                                                 [](const TItemValue& a, const TItemValue& b) { return a.Value < b.Value; });
    histogram.Low = low->Value;
    histogram.High = high->Value;
    // About the square root of the count, so a few values do not scatter over empty bins.
    const int bins = histogram.High > histogram.Low
                         ? std::clamp(int(std::ceil(std::sqrt(double(values.size())))), 1, std::max(1, maxBins))
                         : 1;
    // Example: 10 values from 10 to 14 give ceil(sqrt(10)) = 4 bins, each 1 wide, as long as
    // maxBins is at least 4.
    histogram.Bins.assign(size_t(bins), 0);
    const double width = (histogram.High - histogram.Low) / bins;
    for (const TItemValue& value : values) {
        // The maximum value itself computes to index bins (4 in the example), and the clamp puts
        // it in the last bin. With zero width every value goes into bin 0.
        int bin = width > 0 ? int((value.Value - histogram.Low) / width) : 0;
        histogram.Bins[size_t(std::clamp(bin, 0, bins - 1))]++;
    }
    return histogram;
}

// Delegates to the main constructor with the default SQLite settings.
TResultsWindow::TResultsWindow(QWidget* parent) : TResultsWindow(DefaultSettings(), parent) {}

// BuildControls must run before ClearCompareMap and OpenDatabase, because both use the widgets it
// creates. OpenDatabase ends by calling Refresh, so the window is filled before it first shows.
TResultsWindow::TResultsWindow(TResultsDbSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Window), Settings(std::move(settings))
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Results"));
    // The default hook hands the PDF to the desktop's default handler and passes on whether that
    // succeeded. OpenPdf treats a null hook, or a false return, as a failure.
    OpenPdfHook = [](const QString& pdf) { return QDesktopServices::openUrl(QUrl::fromLocalFile(pdf)); };
    BuildControls();
    // An empty message shows the placeholder text, hides the map and disables the channel box
    // until a comparison has grids.
    ClearCompareMap(QString());
    OpenDatabase();
    resize(1200, 760);
}

TResultsWindow::~TResultsWindow() = default;

// Builds the window in this order: the filter row, a hidden message line, the yield row, then a
// splitter with the unit list on the left and the Statistics and Compare tabs on the right. It
// finishes by wiring the signals. Nothing is queried here; data first arrives through
// OpenDatabase.
void TResultsWindow::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    // The filter.
    auto* filterRow = new QHBoxLayout;
    FromCheck = new QCheckBox(QStringLiteral("From"), this);
    FromCheck->setObjectName(QStringLiteral("FromCheck"));
    FromEdit = new QDateEdit(this);
    FromEdit->setObjectName(QStringLiteral("FromEdit"));
    ToCheck = new QCheckBox(QStringLiteral("to"), this);
    ToCheck->setObjectName(QStringLiteral("ToCheck"));
    ToEdit = new QDateEdit(this);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    // Both date edits start at today and stay disabled until their check box is ticked, through
    // the connections below.
    for (QDateEdit* edit : {FromEdit, ToEdit}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setDate(QDate::currentDate());
        edit->setEnabled(false);
    }
    ModelBox = new QComboBox(this);
    ModelBox->setObjectName(QStringLiteral("ModelBox"));
    StationBox = new QComboBox(this);
    StationBox->setObjectName(QStringLiteral("StationBox"));
    VerdictBox = new QComboBox(this);
    VerdictBox->setObjectName(QStringLiteral("VerdictBox"));
    // "all" carries an empty string as its data, and every other verdict carries its own text.
    // Filter reads currentData, so "all" becomes an empty verdict.
    VerdictBox->addItem(QStringLiteral("all"), QString());
    for (const char* verdict : {"PASS", "FAIL", "ERROR", "ABORTED"})
        VerdictBox->addItem(QLatin1String(verdict), QLatin1String(verdict));
    // Models and stations are appended after "all" in OpenDatabase, so index 0 is always "all".
    // Filter tests index > 0 for this reason, instead of comparing the text.
    for (QComboBox* box : {ModelBox, StationBox}) {
        box->addItem(QStringLiteral("all"), QString());
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    SerialEdit = new QLineEdit(this);
    SerialEdit->setObjectName(QStringLiteral("SerialEdit"));
    SerialEdit->setPlaceholderText(QStringLiteral("a part of the serial number"));
    SerialEdit->setClearButtonEnabled(true);
    ShowButton = new QPushButton(QStringLiteral("Show"), this);
    ShowButton->setObjectName(QStringLiteral("ShowButton"));
    filterRow->addWidget(FromCheck);
    filterRow->addWidget(FromEdit);
    filterRow->addWidget(ToCheck);
    filterRow->addWidget(ToEdit);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("Model"), this));
    filterRow->addWidget(ModelBox);
    filterRow->addWidget(new QLabel(QStringLiteral("Station"), this));
    filterRow->addWidget(StationBox);
    filterRow->addWidget(new QLabel(QStringLiteral("Verdict"), this));
    filterRow->addWidget(VerdictBox);
    filterRow->addWidget(new QLabel(QStringLiteral("Serial"), this));
    filterRow->addWidget(SerialEdit, 1);
    filterRow->addWidget(ShowButton);
    layout->addLayout(filterRow);

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setVisible(false);
    layout->addWidget(MessageLabel);

    auto* yieldRow = new QHBoxLayout;
    YieldLabel = new QLabel(this);
    YieldLabel->setObjectName(QStringLiteral("YieldLabel"));
    FirstPassLabel = new QLabel(this);
    FirstPassLabel->setObjectName(QStringLiteral("FirstPassLabel"));
    QFont big = YieldLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    YieldLabel->setFont(big);
    FirstPassLabel->setFont(big);
    yieldRow->addWidget(YieldLabel);
    yieldRow->addSpacing(24);
    yieldRow->addWidget(FirstPassLabel);
    yieldRow->addStretch(1);
    layout->addLayout(yieldRow);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // The units of the filter.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    ListLabel = new QLabel(left);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    leftLayout->addWidget(ListLabel);
    // Column 0 of each row also holds that row's index into Listed, under UserRole. SelectedUnits
    // maps rows back through that index.
    UnitsTable = Table({QStringLiteral("Started"), QStringLiteral("Serial"), QStringLiteral("Model"),
                        QStringLiteral("Station"), QStringLiteral("Operator"), QStringLiteral("Verdict")},
                       QStringLiteral("UnitsTable"), left);
    leftLayout->addWidget(UnitsTable, 1);
    auto* unitButtons = new QHBoxLayout;
    OpenPdfButton = new QPushButton(QStringLiteral("Open PDF"), left);
    OpenPdfButton->setObjectName(QStringLiteral("OpenPdfButton"));
    LoadButton = new QPushButton(QStringLiteral("Load result file"), left);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    CompareButton = new QPushButton(QStringLiteral("Compare two"), left);
    CompareButton->setObjectName(QStringLiteral("CompareButton"));
    unitButtons->addWidget(OpenPdfButton);
    unitButtons->addWidget(LoadButton);
    unitButtons->addWidget(CompareButton);
    unitButtons->addStretch(1);
    leftLayout->addLayout(unitButtons);

    // The figures of the filter, and two units side by side.
    Tabs = new QTabWidget(splitter);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    auto* statsPage = new QSplitter(Qt::Vertical, Tabs);
    StatsTable = Table({QStringLiteral("Item"), QStringLiteral("Rail"), QStringLiteral("Count"), QStringLiteral("Mean"),
                        QStringLiteral("Std dev"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Lower"),
                        QStringLiteral("Upper"), QStringLiteral("Cpk")},
                       QStringLiteral("StatsTable"), statsPage);
    // Single selection, so ShowSelectedItem always charts one item: the first selected cell's row.
    StatsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* charts = new QSplitter(Qt::Horizontal, statsPage);
    HistogramView = new QChartView(new QChart, charts);
    HistogramView->setObjectName(QStringLiteral("HistogramView"));
    TrendView = new QChartView(new QChart, charts);
    TrendView->setObjectName(QStringLiteral("TrendView"));
    for (QChartView* view : {HistogramView, TrendView}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->chart()->legend()->setVisible(false);
        view->setMinimumHeight(260);
        view->chart()->setMargins(QMargins(4, 4, 4, 4));
    }
    statsPage->setSizes({300, 400});
    Tabs->addTab(statsPage, QStringLiteral("Statistics"));
    auto* comparePage = new QWidget(Tabs);
    auto* compareLayout = new QVBoxLayout(comparePage);
    CompareLabel = new QLabel(QStringLiteral("Select two units in the list and press \"Compare two\"."), comparePage);
    CompareLabel->setObjectName(QStringLiteral("CompareLabel"));
    CompareLabel->setWordWrap(true);
    compareLayout->addWidget(CompareLabel);
    auto* compareSplitter = new QSplitter(Qt::Vertical, comparePage);
    CompareTable = Table({QStringLiteral("Item"), QStringLiteral("Rail"), QStringLiteral("First"), QStringLiteral("Verdict"),
                          QStringLiteral("Second"), QStringLiteral("Verdict"), QStringLiteral("Difference"),
                          QStringLiteral("Limits")},
                         QStringLiteral("CompareTable"), compareSplitter);
    auto* mapPage = new QWidget(compareSplitter);
    auto* mapLayout = new QVBoxLayout(mapPage);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    auto* mapRow = new QHBoxLayout;
    mapRow->addWidget(new QLabel(QStringLiteral("Cross-load difference of"), mapPage));
    MapChannelBox = new QComboBox(mapPage);
    MapChannelBox->setObjectName(QStringLiteral("MapChannelBox"));
    // Each entry's data is the channel number, from 1 to LoadChannelCount. ShowCompare looks
    // entries up with findData, and ShowCompareMap reads the number back.
    for (int channel = 1; channel <= LoadChannelCount; ++channel)
        MapChannelBox->addItem(LoadChannelNames[channel], channel);
    mapRow->addWidget(MapChannelBox);
    mapRow->addStretch(1);
    mapLayout->addLayout(mapRow);
    CompareMapLabel = new QLabel(mapPage);
    CompareMapLabel->setObjectName(QStringLiteral("CompareMapLabel"));
    mapLayout->addWidget(CompareMapLabel);
    // Created without a parent; the scroll area takes it over through setWidget below.
    CompareMap = new QLabel;
    CompareMap->setObjectName(QStringLiteral("CompareMap"));
    CompareMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* mapScroll = new QScrollArea(mapPage);
    mapScroll->setWidget(CompareMap);
    mapScroll->setWidgetResizable(true);
    mapLayout->addWidget(mapScroll, 1);
    compareSplitter->setSizes({200, 500});
    compareLayout->addWidget(compareSplitter, 1);
    Tabs->addTab(comparePage, QStringLiteral("Compare"));
    splitter->setSizes({480, 720});
    layout->addWidget(splitter, 1);

    // Each edit restarts this single-shot timer, so Refresh runs once, 400 ms after the last
    // keystroke, rather than on every character.
    SerialTimer = new QTimer(this);
    SerialTimer->setSingleShot(true);
    SerialTimer->setInterval(400);

    // Ticking a box enables its date edit, and the loop below also refreshes, so the bound takes
    // effect at once.
    connect(FromCheck, &QCheckBox::toggled, FromEdit, &QWidget::setEnabled);
    connect(ToCheck, &QCheckBox::toggled, ToEdit, &QWidget::setEnabled);
    for (QCheckBox* check : {FromCheck, ToCheck})
        connect(check, &QCheckBox::toggled, this, [this] { Refresh(); });
    for (QDateEdit* edit : {FromEdit, ToEdit})
        connect(edit, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    for (QComboBox* box : {ModelBox, StationBox, VerdictBox})
        connect(box, &QComboBox::activated, this, [this] { Refresh(); });
    // Typing waits for a pause; Enter asks at once.
    connect(SerialEdit, &QLineEdit::textEdited, SerialTimer, qOverload<>(&QTimer::start));
    connect(SerialEdit, &QLineEdit::returnPressed, this, [this] { Refresh(); });
    connect(SerialTimer, &QTimer::timeout, this, [this] { Refresh(); });
    connect(ShowButton, &QPushButton::clicked, this, [this] { Refresh(); });
    // A double-click loads the selected unit's file. This is the same action as the Load button.
    connect(UnitsTable, &QTableWidget::itemDoubleClicked, this, [this] { LoadSelected(); });
    connect(OpenPdfButton, &QPushButton::clicked, this, [this] { OpenPdf(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadSelected(); });
    connect(CompareButton, &QPushButton::clicked, this, [this] { ShowCompare(); });
    // ShowCompare blocks this signal while it picks a channel and then draws the map itself, so
    // the map is drawn once even when the index does not change.
    connect(MapChannelBox, &QComboBox::currentIndexChanged, this, [this] { ShowCompareMap(); });
    // Every change of the statistics selection redraws both charts, including the empty selection
    // left by Refresh.
    connect(StatsTable, &QTableWidget::itemSelectionChanged, this, [this] { ShowSelectedItem(); });
}

// An empty text hides the label, so clearing a message also takes away its space in the layout.
void TResultsWindow::SetMessage(const QString& text)
{
    MessageLabel->setText(text);
    MessageLabel->setVisible(!text.isEmpty());
}

// Opening stays true for the whole call and goes back to its old value on return. The Refresh at
// the end therefore cannot call OpenDatabase again while Db is still null. Without this, a
// database file that exists but fails to open would make OpenDatabase and Refresh call each other
// without end.
void TResultsWindow::OpenDatabase()
{
    const QScopedValueRollback<bool> opening(Opening, true);
    // A database file that is not there means nothing was recorded yet: opening it would make one.
    if (!DatabaseThere()) {
        SetMessage(QStringLiteral("There are no results yet: no unit has been recorded in %1.")
                       .arg(QDir::toNativeSeparators(Settings.SqliteFile)));
    } else {
        // The database stays in a local until Open succeeds, so Db remains null when Open throws.
        // A throw from the later queries is caught too, and Db is reset.
        auto db = std::make_unique<TResultsDb>(Settings);
        try {
            db->Open();
            Db = std::move(db);
            ModelBox->addItems(Db->Models());
            StationBox->addItems(Db->Stations());
            // The last week on record to begin with: the window opens at once, and a longer
            // range is a date away.
            const std::vector<TUnitSummary> newest = Db->Units({}, 1);
            if (!newest.empty()) {
                const QDate last = newest.front().Started.toLocalTime().date();
                // With these signals blocked, setting the dates and ticking From causes no Refresh
                // calls; the single Refresh at the end applies them. Because the toggled signal is
                // blocked, FromEdit has to be enabled by hand. ToCheck stays unticked, so only the
                // From bound filters: the last date minus 6 days opens a seven-day range that
                // includes it.
                const QSignalBlocker fromBlock(FromCheck), dateBlock(FromEdit), toBlock(ToEdit);
                FromEdit->setDate(last.addDays(-6));
                ToEdit->setDate(last);
                FromCheck->setChecked(true);
                FromEdit->setEnabled(true);
            }
        } catch (const EResultsError& error) {
            Db.reset();
            SetMessage(QStringLiteral("The results database could not be opened: %1").arg(error.Message));
        }
    }
    // These controls work only with a database: with Db null they all stay disabled. MapChannelBox
    // is left to ClearCompareMap.
    for (QWidget* control : std::initializer_list<QWidget*>{FromCheck, ToCheck, ModelBox, StationBox, VerdictBox,
                                                             SerialEdit, ShowButton, OpenPdfButton, LoadButton,
                                                             CompareButton})
        control->setEnabled(Db != nullptr);
    // Runs with Opening still true, so when Db is null it only shows the empty labels.
    Refresh();
}

// For any driver other than "sqlite", the database always counts as present. For SQLite, the file
// must exist.
bool TResultsWindow::DatabaseThere() const
{
    return Settings.Driver != QLatin1String("sqlite") || QFileInfo(Settings.SqliteFile).isFile();
}

// From is midnight at the start of the From date. To is midnight after the To date, used as the
// end bound: a To date of the 5th gives the 6th at 00:00. "all" and an empty serial give empty
// strings, and the serial is trimmed of spaces.
TResultsFilter TResultsWindow::Filter() const
{
    TResultsFilter filter;
    if (FromCheck->isChecked())
        filter.From = QDateTime(FromEdit->date(), QTime(0, 0));
    if (ToCheck->isChecked())
        filter.To = QDateTime(ToEdit->date().addDays(1), QTime(0, 0));  // the whole last day
    filter.Model = ModelBox->currentIndex() > 0 ? ModelBox->currentText() : QString();
    filter.Station = StationBox->currentIndex() > 0 ? StationBox->currentText() : QString();
    filter.Verdict = VerdictBox->currentData().toString();
    filter.Serial = SerialEdit->text().trimmed();
    return filter;
}

// The pending serial timer is stopped first, so a Refresh from Enter or Show is not followed by a
// second one. Both tables, Listed and Stats are cleared before ShowSelectedItem, so the charts
// empty and their titles ask for a selection.
void TResultsWindow::Refresh()
{
    SerialTimer->stop();
    UnitsTable->setRowCount(0);
    StatsTable->setRowCount(0);
    Listed.clear();
    Stats.clear();
    ShowSelectedItem();
    // A database recorded since the window opened (or one that could not be opened then) is
    // tried again.
    if (!Db && !Opening && DatabaseThere()) {
        OpenDatabase();
        return;
    }
    if (!Db) {
        YieldLabel->setText(QStringLiteral("Yield: -"));
        FirstPassLabel->setText(QStringLiteral("First-pass yield: -"));
        ListLabel->setText(QStringLiteral("No units."));
        return;
    }
    // The applied filter is kept in Shown. ShowSelectedItem queries with Shown, so the charts
    // match the tables even after the controls change without a refresh.
    Shown = Filter();
    TYield yield;
    // The figures of a large filter take the database a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        // When a later query throws, Listed and Stats are emptied, but yield keeps whatever Yield
        // already returned. A default TYield is shown when Yield itself throws.
        yield = Db->Yield(Shown);
        Listed = Db->Units(Shown, ListLimit);
        Stats = Db->Statistics(Shown);
        SetMessage({});
    } catch (const EResultsError& error) {
        SetMessage(error.Message);
        Listed.clear();
        Stats.clear();
    }
    YieldLabel->setText(QStringLiteral("Yield: %1 (%2 of %3 units passed)")
                            .arg(Percent(yield.Passed, yield.Units))
                            .arg(yield.Passed)
                            .arg(yield.Units));
    FirstPassLabel->setText(QStringLiteral("First-pass yield: %1 (%2 of %3 units passed their first test)")
                                .arg(Percent(yield.FirstPassed, yield.FirstTested))
                                .arg(yield.FirstPassed)
                                .arg(yield.FirstTested));
    // When the unit count exceeds the listed rows, the label names both counts with English
    // thousands separators, for example "The newest 1,000 of 12,345 units".
    ListLabel->setText(yield.Units > int(Listed.size())
                           ? QStringLiteral("The newest %1 of %2 units (figures over all %2):")
                                 .arg(QLocale(QLocale::English).toString(qlonglong(Listed.size())),
                                      QLocale(QLocale::English).toString(yield.Units))
                           : QStringLiteral("%1 units:").arg(Listed.size()));

    // Sorting is turned off while filling, so each setItem lands in the row it names instead of a
    // row that sorting has moved.
    UnitsTable->setSortingEnabled(false);
    UnitsTable->setRowCount(int(Listed.size()));
    for (int row = 0; row < int(Listed.size()); ++row) {
        const TUnitSummary& unit = Listed[size_t(row)];
        QTableWidgetItem* started = Cell(unit.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Stores the unit's index into Listed. Cell was given no value, so nothing else already
        // sits in UserRole.
        started->setData(Qt::UserRole, row);
        UnitsTable->setItem(row, 0, started);
        UnitsTable->setItem(row, 1, Cell(unit.Serial));
        UnitsTable->setItem(row, 2, Cell(unit.Model));
        UnitsTable->setItem(row, 3, Cell(unit.Station));
        UnitsTable->setItem(row, 4, Cell(unit.Operator));
        QTableWidgetItem* verdict = Cell(unit.Verdict);
        // PASS is green, FAIL is red, and any other verdict, such as ERROR or ABORTED, is amber.
        verdict->setForeground(unit.Verdict == QLatin1String("PASS")   ? QColor(0, 128, 0)
                               : unit.Verdict == QLatin1String("FAIL") ? QColor(192, 0, 0)
                                                                       : QColor(128, 96, 0));
        UnitsTable->setItem(row, 5, verdict);
    }
    ShowStatistics();
}

// Signals are blocked while the rows are replaced, so rebuilding the table does not call
// ShowSelectedItem for each change. Every numeric cell also keeps its exact figure under UserRole.
void TResultsWindow::ShowStatistics()
{
    const QSignalBlocker block(StatsTable);
    StatsTable->setRowCount(int(Stats.size()));
    for (int row = 0; row < int(Stats.size()); ++row) {
        const TItemStatistics& item = Stats[size_t(row)];
        StatsTable->setItem(row, 0, Cell(item.Item));
        StatsTable->setItem(row, 1, Cell(item.Rail));
        StatsTable->setItem(row, 2, Cell(QString::number(item.Count), item.Count));
        StatsTable->setItem(row, 3, Cell(Number(item.Mean), item.Mean));
        StatsTable->setItem(row, 4, Cell(Number(item.StdDev), item.StdDev));
        StatsTable->setItem(row, 5, Cell(Number(item.Min), item.Min));
        StatsTable->setItem(row, 6, Cell(Number(item.Max), item.Max));
        StatsTable->setItem(row, 7, Cell(Optional(item.Lower), Exact(item.Lower)));
        StatsTable->setItem(row, 8, Cell(Optional(item.Upper), Exact(item.Upper)));
        const std::optional<double> cpk = item.Cpk();
        QTableWidgetItem* cpkCell = Cell(Optional(cpk, 2), Exact(cpk));
        // A Cpk below 1 turns red, and one from 1 up to 1.33 turns amber: 1.2 shows amber. A Cpk
        // of 1.33 or more, or a missing one, keeps the default colour.
        if (cpk && *cpk < 1.33)
            cpkCell->setForeground(*cpk < 1 ? QColor(192, 0, 0) : QColor(160, 110, 0));
        StatsTable->setItem(row, 9, cpkCell);
    }
}

// Both charts are emptied on every call before anything is drawn, so a failed query or an empty
// selection leaves blank charts. The item's values are fetched with Shown, the filter the tables
// were built from.
void TResultsWindow::ShowSelectedItem()
{
    QChart* histogram = HistogramView->chart();
    QChart* trend = TrendView->chart();
    for (QChart* chart : {histogram, trend}) {
        chart->removeAllSeries();
        // removeAxis gives the axis back without deleting it, so it is deleted here to avoid
        // piling up axes on every redraw.
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis), delete axis;
    }
    const QList<QTableWidgetItem*> selected = StatsTable->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    // Right after Refresh, Stats is empty, so this exit also covers the moment the tables are
    // rebuilt.
    if (!Db || row < 0 || row >= int(Stats.size())) {
        histogram->setTitle(QStringLiteral("Histogram: select an item"));
        trend->setTitle(QStringLiteral("Trend: select an item"));
        return;
    }
    const TItemStatistics& item = Stats[size_t(row)];
    std::vector<TItemValue> values;
    try {
        // When the query fails, its message is shown and both charts stay empty, with their titles
        // unchanged.
        values = Db->Values(Shown, item.Item, item.Rail);
    } catch (const EResultsError& error) {
        SetMessage(error.Message);
        return;
    }
    const QString name = ItemName(item.Item, item.Rail);

    const THistogram bins = MakeHistogram(values);
    auto* set = new QBarSet(name);
    QStringList categories;
    // The same width that MakeHistogram used, so each category label is a bin centre. Low 10, High
    // 14 and 4 bins give 10.500, 11.500, 12.500 and 13.500.
    const double width = bins.Bins.empty() ? 0 : (bins.High - bins.Low) / double(bins.Bins.size());
    for (size_t n = 0; n < bins.Bins.size(); ++n) {
        *set << bins.Bins[n];
        categories << Number(bins.Low + width * (double(n) + 0.5));
    }
    auto* bars = new QBarSeries;
    bars->setObjectName(QStringLiteral("HistogramSeries"));
    // A bar width of 1.0 lets adjacent bins touch, as in a histogram.
    bars->setBarWidth(1.0);
    bars->append(set);
    histogram->addSeries(bars);
    // The bins as categories, hidden; beneath them the values, whose range spans the bins exactly.
    auto* binAxis = new QBarCategoryAxis;
    binAxis->append(categories);
    binAxis->setVisible(false);
    auto* valuesAxis = new QValueAxis;
    valuesAxis->setTickCount(5);
    // The visible value axis runs from Low to High, spanning the bins exactly. With a single bin
    // it gets a span of 1e-9 instead of a range of zero width.
    valuesAxis->setRange(bins.Low, bins.Bins.size() > 1 ? bins.High : bins.Low + 1e-9);
    if (bins.Bins.size() == 1)
        valuesAxis->setVisible(false);  // one bin of equal values: the title says which
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    // The count axis runs up to the tallest bin, and at least up to 1, so no bins or empty bins
    // still give a valid range.
    countAxis->setRange(0, std::max(1, bins.Bins.empty() ? 0 : *std::max_element(bins.Bins.begin(), bins.Bins.end())));
    histogram->addAxis(binAxis, Qt::AlignBottom);
    histogram->addAxis(valuesAxis, Qt::AlignBottom);
    histogram->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(binAxis);
    bars->attachAxis(countAxis);
    histogram->setTitle(bins.Bins.size() == 1 && !values.empty()
                            ? QStringLiteral("Histogram of %1 (%2 values, all %3)").arg(name).arg(values.size()).arg(Number(bins.Low))
                            : QStringLiteral("Histogram of %1 (%2 values)").arg(name).arg(values.size()));

    // The trend: the newest values when there are too many to draw.
    const size_t first = values.size() > size_t(TrendLimit) ? values.size() - size_t(TrendLimit) : 0;
    // first skips all but the last TrendLimit entries of values. With 1200 values and a TrendLimit
    // of 1000, entries 200 to 1199 are drawn, and first stays 0 when the values fit.
    auto* points = new QScatterSeries;
    points->setObjectName(QStringLiteral("TrendSeries"));
    points->setMarkerSize(5);
    points->setBorderColor(Qt::transparent);
    // The y range starts empty and widens with each point, then with each limit line below.
    double low = INFINITY, high = -INFINITY;
    for (size_t n = first; n < values.size(); ++n) {
        points->append(double(values[n].Started.toMSecsSinceEpoch()), values[n].Value);
        low = std::min(low, values[n].Value);
        high = std::max(high, values[n].Value);
    }
    trend->addSeries(points);
    auto* timeAxis = new QDateTimeAxis;
    timeAxis->setTickCount(4);
    auto* valueAxis = new QValueAxis;
    trend->addAxis(timeAxis, Qt::AlignBottom);
    trend->addAxis(valueAxis, Qt::AlignLeft);
    points->attachAxis(timeAxis);
    points->attachAxis(valueAxis);
    // Ranges and limit lines are set only when at least one point is drawn.
    if (first < values.size()) {
        const qint64 start = values[first].Started.toMSecsSinceEpoch();
        // The end is at least one minute after the start, so a single point, or points at the same
        // time, still give a time axis of some width.
        const qint64 end = std::max(values.back().Started.toMSecsSinceEpoch(), start + 60000);
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(end));
        // Days over a long range, hours within a day or two.
        timeAxis->setFormat(end - start > 2 * 86400000LL ? QStringLiteral("MM-dd") : QStringLiteral("dd HH:mm"));
        // The limits as lines across the trend, in view.
        const auto limitLine = [&](const std::optional<double>& limit, const QString& objectName) {
            // A missing limit draws no line and leaves the y range unchanged.
            if (!limit)
                return;
            auto* line = new QLineSeries;
            line->setObjectName(objectName);
            line->setPen(QPen(QColor(192, 0, 0), 1, Qt::DashLine));
            line->append(double(start), *limit);
            line->append(double(end), *limit);
            trend->addSeries(line);
            line->attachAxis(timeAxis);
            line->attachAxis(valueAxis);
            // Folding the limit into low and high keeps the line in view, even when every value
            // lies far from it.
            low = std::min(low, *limit);
            high = std::max(high, *limit);
        };
        limitLine(item.Lower, QStringLiteral("LowerLimitSeries"));
        limitLine(item.Upper, QStringLiteral("UpperLimitSeries"));
        // The margin is 5 % of the span. When the span is flat, it is 1 % of the magnitude, but at
        // least 0.001: values all at 5.0 give 4.95 to 5.05.
        const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.01, 0.001);
        valueAxis->setRange(low - margin, high + margin);
    }
    // A nonzero first means values were left out, and the title then states how many are shown.
    trend->setTitle(first ? QStringLiteral("Trend of %1 (the newest %2 of %3 values)").arg(name).arg(TrendLimit).arg(values.size())
                          : QStringLiteral("Trend of %1 by test time").arg(name));
}

// Each selected row leads back to Listed through the index stored in column 0, so the mapping
// stays correct after sorting. Indexes outside Listed are skipped, and the result can be empty.
std::vector<TUnitSummary> TResultsWindow::SelectedUnits() const
{
    std::vector<TUnitSummary> units;
    const QModelIndexList rows = UnitsTable->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        const int row = UnitsTable->item(index.row(), 0)->data(Qt::UserRole).toInt();
        if (row >= 0 && row < int(Listed.size()))
            units.push_back(Listed[size_t(row)]);
    }
    return units;
}

// Needs exactly one selected unit whose recorded report path is an existing file. A null hook, or
// one that returns false, gives an error message; success clears any message.
void TResultsWindow::OpenPdf()
{
    const std::vector<TUnitSummary> units = SelectedUnits();
    if (units.size() != 1) {
        SetMessage(QStringLiteral("Select one unit to open its PDF report."));
        return;
    }
    const TUnitSummary& unit = units.front();
    if (unit.ReportFile.isEmpty() || !QFileInfo(unit.ReportFile).isFile()) {
        SetMessage(unit.ReportFile.isEmpty()
                       ? QStringLiteral("No PDF report was recorded for unit %1.").arg(unit.Serial)
                       : QStringLiteral("The PDF report of unit %1 is not there: %2")
                             .arg(unit.Serial, QDir::toNativeSeparators(unit.ReportFile)));
        return;
    }
    if (!OpenPdfHook || !OpenPdfHook(unit.ReportFile))
        SetMessage(QStringLiteral("The PDF report %1 could not be opened.").arg(QDir::toNativeSeparators(unit.ReportFile)));
    else
        SetMessage({});
}

// Needs exactly one selected unit whose recorded result file exists. Without LoadResultFileHook
// the window cannot load it and says so. The message is cleared before the hook runs.
void TResultsWindow::LoadSelected()
{
    const std::vector<TUnitSummary> units = SelectedUnits();
    if (units.size() != 1) {
        SetMessage(QStringLiteral("Select one unit to load its result file."));
        return;
    }
    const TUnitSummary& unit = units.front();
    if (unit.DataFile.isEmpty() || !QFileInfo(unit.DataFile).isFile()) {
        SetMessage(unit.DataFile.isEmpty()
                       ? QStringLiteral("No result file was recorded for unit %1.").arg(unit.Serial)
                       : QStringLiteral("The result file of unit %1 is not there: %2")
                             .arg(unit.Serial, QDir::toNativeSeparators(unit.DataFile)));
        return;
    }
    if (!LoadResultFileHook) {
        SetMessage(QStringLiteral("Result files can be loaded only from the main window's Results."));
        return;
    }
    SetMessage({});
    LoadResultFileHook(unit.DataFile);
}

// Switches to the Compare tab at once and clears the previous table and map, so a rejected
// selection never leaves an older comparison on screen.
void TResultsWindow::ShowCompare()
{
    const std::vector<TUnitSummary> units = SelectedUnits();
    CompareTable->setRowCount(0);
    ClearCompareMap(QString());
    Tabs->setCurrentIndex(1);
    if (units.size() != 2) {
        CompareLabel->setText(QStringLiteral("Select two units in the list (Ctrl+click) and press \"Compare two\"."));
        return;
    }
    std::optional<TUnitRecord> first, second;
    try {
        first = Db->Unit(units[0].Uid);
        second = Db->Unit(units[1].Uid);
    } catch (const EResultsError& error) {
        CompareLabel->setText(error.Message);
        return;
    }
    if (!first || !second) {
        CompareLabel->setText(QStringLiteral("A unit is no longer in the database."));
        return;
    }
    // The older unit first.
    if (second->Started < first->Started)
        std::swap(first, second);
    CompareLabel->setText(QStringLiteral("First: %1 (%2, %3)    Second: %4 (%5, %6)")
                              .arg(first->Serial, first->Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                   first->Verdict, second->Serial,
                                   second->Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                   second->Verdict));
    const std::vector<TCompareRow> rows = CompareItems(*first, *second);
    CompareTable->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const TCompareRow& compared = rows[size_t(row)];
        // An item present in only one unit shows "-" for the missing side's value and verdict.
        const auto value = [](const std::optional<TRecordItem>& item) { return item ? item->Value : std::optional<double>(); };
        const auto verdict = [](const std::optional<TRecordItem>& item) { return item ? item->Verdict : QStringLiteral("-"); };
        const std::optional<double> a = value(compared.First), b = value(compared.Second);
        const std::optional<double> difference = compared.Difference();
        CompareTable->setItem(row, 0, Cell(compared.Item));
        CompareTable->setItem(row, 1, Cell(compared.Rail));
        CompareTable->setItem(row, 2, Cell(Optional(a), Exact(a)));
        CompareTable->setItem(row, 3, Cell(verdict(compared.First)));
        CompareTable->setItem(row, 4, Cell(Optional(b), Exact(b)));
        CompareTable->setItem(row, 5, Cell(verdict(compared.Second)));
        CompareTable->setItem(row, 6, Cell(Optional(difference), Exact(difference)));
        CompareTable->setItem(row, 7, Cell(compared.LimitsText()));
    }

    // The cross-load maps of both result files, when both have a cross-load run.
    CompareSerials = {first->Serial, second->Serial};
    // Both sets of grids are kept in members, so changing the channel redraws the map without
    // reading the files again. A read error clears the map and shows why.
    try {
        FirstGrids = ReadCrossLoadGrids(first->DataFile, first->Serial);
        SecondGrids = ReadCrossLoadGrids(second->DataFile, second->Serial);
    } catch (const EResultsError& error) {
        ClearCompareMap(QStringLiteral("No difference map: %1").arg(error.Message));
        return;
    }
    // A result of 0 means no channel has a load point measured in both units.
    const int channel = FirstCommonChannel(*FirstGrids, *SecondGrids);
    if (channel == 0) {
        ClearCompareMap(QStringLiteral("No difference map: no load point of the cross-load run was measured in both "
                                       "units."));
        return;
    }
    // setCurrentIndex runs with its signal blocked, and ShowCompareMap is then called once
    // directly. The map is drawn even when the index was already on that channel.
    MapChannelBox->setEnabled(true);
    const QSignalBlocker block(MapChannelBox);
    MapChannelBox->setCurrentIndex(MapChannelBox->findData(channel));
    ShowCompareMap();
}

// Resetting both grids makes ShowCompareMap return early until ShowCompare reads new ones. An
// empty message brings back the placeholder text.
void TResultsWindow::ClearCompareMap(const QString& message)
{
    FirstGrids.reset();
    SecondGrids.reset();
    MapChannelBox->setEnabled(false);
    CompareMapLabel->setText(message.isEmpty() ? QStringLiteral("The difference of the two units' cross-load maps shows "
                                                                "here.")
                                               : message);
    CompareMap->setPixmap(QPixmap());
    CompareMap->setVisible(false);
}

// Does nothing unless both units' grids are loaded. Otherwise it paints the chosen channel's
// difference image and reports how many load points both units share, or that none do.
void TResultsWindow::ShowCompareMap()
{
    if (!FirstGrids || !SecondGrids)
        return;
    const int channel = MapChannelBox->currentData().toInt();
    const TDifferenceMap map = CrossLoadDifference(*FirstGrids, *SecondGrids, channel);
    const QString rail = LoadChannelNames[channel];
    // CompareSerials holds the older unit first, so the title reads as the newer serial minus the
    // older one, matching the difference shown.
    const QString title1 = QStringLiteral("%1 minus %2").arg(CompareSerials.value(1), CompareSerials.value(0));
    const QString title2 = QStringLiteral("%1 deviation difference").arg(rail);
    CompareMap->setPixmap(QPixmap::fromImage(PaintDifferenceMap(map, title1, title2)));
    CompareMap->setVisible(true);
    CompareMapLabel->setText(
        map.Common ? QStringLiteral("%1: deviation of %2 minus that of %3 in percentage points; load points "
                                    "measured in both: %4.")
                         .arg(rail, CompareSerials.value(1), CompareSerials.value(0),
                              QLocale(QLocale::English).toString(map.Common))
                   : QStringLiteral("%1: no load point was measured in both units.").arg(rail));
}
