#pragma once
// The "Station" page: a line station's one screen. The operator scans a unit's serial number
// (the scanner types it and presses Enter, which starts the plan), the chosen test plan runs
// through the front panel's own routines, and the page ends with the unit's verdict in large
// letters, the items that failed, and where its files and record went. The end of a unit
// (judgement, archive, record, database) is station/UnitEnd, shared with the command-line runner.

#include <QWidget>
#include <memory>
#include <optional>

#include "station/PlanExecutor.h"
#include "station/TestPlan.h"
#include "station/UnitEnd.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TMForm;

class TStationPage : public QWidget {
    Q_OBJECT
public:
    explicit TStationPage(TMForm& form);
    ~TStationPage() override;

    // The plans offered: those in PlansDir(), then the shipped ones of another name.
    void RefreshPlans();
    bool PlanRunning() const;
    TUnitEnd& UnitEnd() { return *End; }

    // How often the executor looks at the stand (ms); tests make it quicker.
    void SetTickMs(int ms) { TickMs = ms; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunPlan();
    void StopPlan();
    void PlanProgress(const TPlanProgress& progress);
    void PlanFinished(const TPlanResult& result);
    void ShowVerdict(const TUnitEndOutcome& outcome, const TPlanResult& result);
    void ShowMessage(const QString& text, bool problem);
    void ShowInUse();
    void TakeStationFields();
    void SaveStationSettings();
    void ShowQueue(const TSendOutcome& sent);
    void SetRunning(bool running);

    TMForm& Form;
    std::unique_ptr<TUnitEnd> End;
    std::unique_ptr<TPlanExecutor> Executor;
    std::optional<TTestPlan> Plan;
    QString Serial;
    int TickMs = 0;

    QLineEdit* SerialEdit = nullptr;
    QLineEdit* OperatorEdit = nullptr;
    QLineEdit* StationEdit = nullptr;
    QLineEdit* ArchiveEdit = nullptr;
    QComboBox* DriverCombo = nullptr;
    QLineEdit* HostEdit = nullptr;
    QSpinBox* PortSpin = nullptr;
    QLineEdit* DatabaseEdit = nullptr;
    QLineEdit* UserEdit = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* DutLabel = nullptr;
    QLabel* LimitsLabel = nullptr;
    QComboBox* PlanCombo = nullptr;
    QPushButton* RunButton = nullptr;
    QPushButton* StopButton = nullptr;
    QProgressBar* StepBar = nullptr;
    QLabel* StepLabel = nullptr;
    QLabel* RunLabel = nullptr;
    QLabel* TimeLeftLabel = nullptr;
    QLabel* VerdictLabel = nullptr;
    QLabel* UnitLabel = nullptr;
    QListWidget* FailingList = nullptr;
    QLabel* FilesLabel = nullptr;
    QLabel* MessageLabel = nullptr;
    QLabel* QueueLabel = nullptr;
};

// Adds the Station page to the window's pages, as the last one.
TStationPage* AddStationPage(TMForm& form);
