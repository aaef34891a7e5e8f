#pragma once
// The "Results" window: the units on record filtered by date range, model, station, verdict and
// serial; the filter's yield and first-pass yield; per item and rail the count, mean, standard
// deviation, minimum, maximum and Cpk against the limits, with a histogram and a trend of the
// selected one; a unit's PDF opened, its result file loaded into the main window (through a hook
// the main window sets), and two units compared: their items side by side with their limits, and
// the difference of their cross-load maps from their archived result files.
//
// The list holds the newest 1,000 units of the filter; every figure is computed by the database
// over the whole filter.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "results/ResultsDb.h"
#include "results/UnitCompare.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;
class QChart;
class QChartView;

// One histogram of values: `Bins` equal bins from `Low` to `High`; a value on a bin's upper edge
// counts in the next, the largest value in the last.
struct THistogram {
    double Low = 0;
    double High = 0;
    std::vector<int> Bins;
};
THistogram MakeHistogram(const std::vector<TItemValue>& values, int maxBins = 20);

class TResultsWindow : public QWidget {
    Q_OBJECT
public:
    // The units listed at most: the newest of the filter.
    static constexpr int ListLimit = 1000;
    // The trend's points at most: the newest of the filter.
    static constexpr int TrendLimit = 5000;

    // The database at ResultsDatabasePath().
    explicit TResultsWindow(QWidget* parent = nullptr);
    TResultsWindow(TResultsDbSettings settings, QWidget* parent = nullptr);
    ~TResultsWindow() override;

    // Loads a unit's result file into the main window; without it "Load result file" is off.
    std::function<void(const QString& dataFile)> LoadResultFileHook;
    // Opens a unit's PDF; by default with the desktop's viewer.
    std::function<bool(const QString& pdfFile)> OpenPdfHook;

    // The filter the controls show.
    TResultsFilter Filter() const;
    // Asks the database again for the filter the controls show (opening it first when it was
    // not there before).
    void Refresh();
    // Whether a database with results was found and opened.
    bool HasDatabase() const { return Db != nullptr; }

private:
    void BuildControls();
    void OpenDatabase();
    bool DatabaseThere() const;
    void ShowStatistics();
    void ShowSelectedItem();
    void ShowCompare();
    void ShowCompareMap();
    void ClearCompareMap(const QString& message);
    void OpenPdf();
    void LoadSelected();
    void SetMessage(const QString& text);
    std::vector<TUnitSummary> SelectedUnits() const;

    TResultsDbSettings Settings;
    std::unique_ptr<TResultsDb> Db;
    std::vector<TUnitSummary> Listed;
    std::vector<TItemStatistics> Stats;
    TResultsFilter Shown;
    bool Opening = false;

    QCheckBox* FromCheck = nullptr;
    QDateEdit* FromEdit = nullptr;
    QCheckBox* ToCheck = nullptr;
    QDateEdit* ToEdit = nullptr;
    QComboBox* ModelBox = nullptr;
    QComboBox* StationBox = nullptr;
    QComboBox* VerdictBox = nullptr;
    QLineEdit* SerialEdit = nullptr;
    QPushButton* ShowButton = nullptr;
    QLabel* MessageLabel = nullptr;
    QLabel* YieldLabel = nullptr;
    QLabel* FirstPassLabel = nullptr;
    QLabel* ListLabel = nullptr;
    QTableWidget* UnitsTable = nullptr;
    QPushButton* OpenPdfButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CompareButton = nullptr;
    QTabWidget* Tabs = nullptr;
    QTableWidget* StatsTable = nullptr;
    QChartView* HistogramView = nullptr;
    QChartView* TrendView = nullptr;
    QTableWidget* CompareTable = nullptr;
    QLabel* CompareLabel = nullptr;
    QComboBox* MapChannelBox = nullptr;
    QLabel* CompareMapLabel = nullptr;
    QLabel* CompareMap = nullptr;
    QStringList CompareSerials;  // first, second
    std::unique_ptr<TCrossLoadGrids> FirstGrids;
    std::unique_ptr<TCrossLoadGrids> SecondGrids;
    QTimer* SerialTimer = nullptr;
};
