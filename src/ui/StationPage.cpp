/*
 * Builds and drives the Station page. The constructor lays out the unit, station-settings,
 * progress and result groups, wires their signals, fills the fields from AppSettings and lists the
 * plans. RunPlan checks the serial, the plan, the limits profile and the unit end's readiness,
 * clears the graphs and starts a TPlanExecutor built on the main window's routines. The executor's
 * progress callback updates the bar, and its finish callback is posted through the event loop to
 * PlanFinished, which hands the unit to End->Finish and shows the verdict. Edited station fields
 * go into AppSettings at once, but only SaveStationSettings writes them to the settings file.
 */
#include "ui/StationPage.h"

#include <QComboBox>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/LimitsProfile.h"
#include "config/SettingsFile.h"
#include "core/AppPaths.h"
#include "core/Errors.h"
#include "report/TestReport.h"
#include "ui/MainForm.h"
#include "ui/StationRoutines.h"

namespace {

// Clamps negatives to zero and rounds up to whole seconds, then prints minutes and two-digit
// seconds: 61001 ms gives 62 s, shown "1:02"; zero or a negative value gives "0:00".
QString Minutes(int64_t ms)
{
    const int64_t s = (std::max<int64_t>(0, ms) + 999) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Fixed-point with two decimals: 12.5 gives "12.50".
QString Number(double value)
{
    return QString::number(value, 'f', 2);
}

// "plan: +12V1 deviation at step 2 = 12.50 % (limits -5.00 .. 5.00 %)"
QString FailingItemText(const TJudgedPhase& phase, const TJudgedItem& item)
{
    QString text = phase.Name + QStringLiteral(": ") + item.Name;
    // The value shown is chosen in order: the number with its units (trimmed, so empty units leave
    // no trailing space), else the text value, else the verdict's own word.
    if (item.Value)
        text += QStringLiteral(" = %1").arg((Number(*item.Value) + u' ' + item.Units).trimmed());
    else if (!item.TextValue.isEmpty())
        text += QStringLiteral(" = ") + item.TextValue;
    else
        text += QStringLiteral(": ") + VerdictText(item.Verdict);
    // Limits appear when either bound exists, and a missing bound prints "-". With empty units the
    // " )" left by %3 is closed up: Low 11.4, no High and no units give " (limits 11.40 .. -)".
    if (item.Low || item.High)
        text += QStringLiteral(" (limits %1 .. %2 %3)")
                    .arg(item.Low ? Number(*item.Low) : QStringLiteral("-"), item.High ? Number(*item.High) : QStringLiteral("-"),
                         item.Units)
                    .replace(QStringLiteral(" )"), QStringLiteral(")"));
    return text;
}

// A name that is blank or only whitespace falls back to the default profile's name.
QString LimitsProfileInUse()
{
    const QString named = AppSettings.DutDescription.LimitsProfile.trimmed();
    return named.isEmpty() ? DefaultLimitsProfileName() : named;
}

// These helpers give each control an object name, which Qt's findChild and style sheets can
// address.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TStationPage::TStationPage(TMForm& form) : QWidget(nullptr), Form(form)
{
    setObjectName(QStringLiteral("TabStation"));
    // End starts with the archive and database places from the settings as they are now;
    // SaveStationSettings and RunPlan hand it fresh ones through SetPlaces.
    End = std::make_unique<TUnitEnd>(StationPlacesFromSettings());
    End->Graphs = [](const TJudgement& judgement) { return PaintReportGraphs(&judgement); };

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // Stretch factors 3 and 4 give the left column (unit, station) 3/7 of the width and the right
    // one (progress, result) 4/7.
    page->addLayout(left, 3);
    page->addLayout(right, 4);

    // The unit and who tests it.
    auto* unitGroup = new QGroupBox(QStringLiteral("Unit"), this);
    unitGroup->setObjectName(QStringLiteral("StationUnitGroup"));
    auto* unitForm = new QFormLayout(unitGroup);
    SerialEdit = MakeEdit(unitGroup, QStringLiteral("StationSerialEdit"));
    SerialEdit->setPlaceholderText(QStringLiteral("scan the label"));
    QFont big = SerialEdit->font();
    big.setPointSize(14);
    SerialEdit->setFont(big);
    OperatorEdit = MakeEdit(unitGroup, QStringLiteral("StationOperatorEdit"));
    DutLabel = MakeLabel(unitGroup, QStringLiteral("StationDutLabel"));
    LimitsLabel = MakeLabel(unitGroup, QStringLiteral("StationLimitsLabel"));
    PlanCombo = new QComboBox(unitGroup);
    PlanCombo->setObjectName(QStringLiteral("StationPlanCombo"));
    unitForm->addRow(QStringLiteral("Serial number:"), SerialEdit);
    unitForm->addRow(QStringLiteral("Operator:"), OperatorEdit);
    unitForm->addRow(QStringLiteral("DUT:"), DutLabel);
    unitForm->addRow(QStringLiteral("Limits profile:"), LimitsLabel);
    unitForm->addRow(QStringLiteral("Test plan:"), PlanCombo);
    auto* buttons = new QHBoxLayout;
    RunButton = new QPushButton(QStringLiteral("Run plan"), unitGroup);
    RunButton->setObjectName(QStringLiteral("bRunPlan"));
    StopButton = new QPushButton(QStringLiteral("Stop plan"), unitGroup);
    StopButton->setObjectName(QStringLiteral("bStopPlan"));
    // Run and Stop are always opposite from here on; SetRunning switches them together.
    StopButton->setEnabled(false);
    buttons->addWidget(RunButton);
    buttons->addWidget(StopButton);
    unitForm->addRow(buttons);
    left->addWidget(unitGroup);

    // The station's own settings, saved to settings.ini.
    auto* stationGroup = new QGroupBox(QStringLiteral("Station"), this);
    stationGroup->setObjectName(QStringLiteral("StationSettingsGroup"));
    auto* stationForm = new QFormLayout(stationGroup);
    StationEdit = MakeEdit(stationGroup, QStringLiteral("StationNameEdit"));
    ArchiveEdit = MakeEdit(stationGroup, QStringLiteral("StationArchiveEdit"));
    // The placeholder shows ArchiveDir() in native separators; the text itself comes from and goes
    // to AppSettings.ArchiveFolder.
    ArchiveEdit->setPlaceholderText(QDir::toNativeSeparators(ArchiveDir()));
    DriverCombo = new QComboBox(stationGroup);
    DriverCombo->setObjectName(QStringLiteral("StationDriverCombo"));
    // The item data ("sqlite", "postgresql") is what TakeStationFields stores as Results.Driver.
    DriverCombo->addItem(QStringLiteral("SQLite on this station"), QStringLiteral("sqlite"));
    DriverCombo->addItem(QStringLiteral("PostgreSQL server"), QStringLiteral("postgresql"));
    HostEdit = MakeEdit(stationGroup, QStringLiteral("StationHostEdit"));
    HostEdit->setPlaceholderText(QStringLiteral("host name or socket folder"));
    PortSpin = new QSpinBox(stationGroup);
    PortSpin->setObjectName(QStringLiteral("StationPortSpin"));
    // Covers the TCP port range; QSpinBox clamps any stored value outside it when ShowInUse sets
    // it.
    PortSpin->setRange(1, 65535);
    DatabaseEdit = MakeEdit(stationGroup, QStringLiteral("StationDatabaseEdit"));
    UserEdit = MakeEdit(stationGroup, QStringLiteral("StationUserEdit"));
    SaveButton = new QPushButton(QStringLiteral("Save station settings"), stationGroup);
    SaveButton->setObjectName(QStringLiteral("bSaveStation"));
    stationForm->addRow(QStringLiteral("Station name:"), StationEdit);
    stationForm->addRow(QStringLiteral("Archive folder:"), ArchiveEdit);
    stationForm->addRow(QStringLiteral("Results database:"), DriverCombo);
    stationForm->addRow(QStringLiteral("Server host:"), HostEdit);
    stationForm->addRow(QStringLiteral("Port:"), PortSpin);
    stationForm->addRow(QStringLiteral("Database:"), DatabaseEdit);
    stationForm->addRow(QStringLiteral("User:"), UserEdit);
    auto* note = new QLabel(QStringLiteral("The server's password is never kept here: ~/.pgpass or PGPASSWORD."), stationGroup);
    note->setWordWrap(true);
    stationForm->addRow(note);
    stationForm->addRow(SaveButton);
    left->addWidget(stationGroup);
    left->addStretch(1);

    // The plan under way.
    auto* progressGroup = new QGroupBox(QStringLiteral("Progress"), this);
    progressGroup->setObjectName(QStringLiteral("StationProgressGroup"));
    auto* progress = new QVBoxLayout(progressGroup);
    StepLabel = MakeLabel(progressGroup, QStringLiteral("StationStepLabel"), QStringLiteral("No plan running"));
    StepBar = new QProgressBar(progressGroup);
    StepBar->setObjectName(QStringLiteral("StationStepBar"));
    // A range of 0..1 with hidden text stands until RunPlan sets the plan's step count.
    StepBar->setRange(0, 1);
    StepBar->setValue(0);
    StepBar->setFormat(QStringLiteral("%v of %m steps"));
    StepBar->setTextVisible(false);  // until a plan runs
    RunLabel = MakeLabel(progressGroup, QStringLiteral("StationRunLabel"));
    TimeLeftLabel = MakeLabel(progressGroup, QStringLiteral("StationTimeLeftLabel"));
    progress->addWidget(StepLabel);
    progress->addWidget(StepBar);
    progress->addWidget(RunLabel);
    progress->addWidget(TimeLeftLabel);
    right->addWidget(progressGroup);

    // The verdict.
    auto* resultGroup = new QGroupBox(QStringLiteral("Result"), this);
    resultGroup->setObjectName(QStringLiteral("StationResultGroup"));
    auto* result = new QVBoxLayout(resultGroup);
    VerdictLabel = MakeLabel(resultGroup, QStringLiteral("StationVerdictLabel"), QStringLiteral("-"));
    VerdictLabel->setAlignment(Qt::AlignCenter);
    VerdictLabel->setMinimumHeight(90);
    QFont verdictFont = VerdictLabel->font();
    verdictFont.setPointSize(40);
    verdictFont.setBold(true);
    VerdictLabel->setFont(verdictFont);
    VerdictLabel->setAutoFillBackground(true);
    UnitLabel = MakeLabel(resultGroup, QStringLiteral("StationUnitLabel"));
    UnitLabel->setWordWrap(true);
    FailingList = new QListWidget(resultGroup);
    FailingList->setObjectName(QStringLiteral("StationFailingList"));
    FilesLabel = MakeLabel(resultGroup, QStringLiteral("StationFilesLabel"));
    FilesLabel->setWordWrap(true);
    // Lets the operator select and copy the file paths shown.
    FilesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QueueLabel = MakeLabel(resultGroup, QStringLiteral("StationQueueLabel"));
    QueueLabel->setWordWrap(true);
    MessageLabel = MakeLabel(resultGroup, QStringLiteral("StationMessageLabel"));
    MessageLabel->setWordWrap(true);
    result->addWidget(VerdictLabel);
    result->addWidget(UnitLabel);
    result->addWidget(new QLabel(QStringLiteral("Failing items:"), resultGroup));
    // The failing list takes the result group's spare height.
    result->addWidget(FailingList, 1);
    result->addWidget(FilesLabel);
    result->addWidget(QueueLabel);
    result->addWidget(MessageLabel);
    right->addWidget(resultGroup, 1);

    connect(RunButton, &QPushButton::clicked, this, [this] { RunPlan(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopPlan(); });
    // A scanner types the label and presses Enter.
    connect(SerialEdit, &QLineEdit::returnPressed, this, [this] {
        // Enter starts a plan only when none runs, Run is enabled and the serial is not blank. An
        // empty scan does nothing here, where RunPlan would show a message.
        if (!PlanRunning() && RunButton->isEnabled() && !SerialEdit->text().trimmed().isEmpty())
            RunPlan();
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveStationSettings(); });
    // What is typed here is in use at once (the settings dialog shows it too); "Save station
    // settings" keeps it in settings.ini.
    for (QLineEdit* edit : {OperatorEdit, StationEdit, ArchiveEdit, HostEdit, DatabaseEdit, UserEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { TakeStationFields(); });
    // textEdited and activated are emitted only for the user's own changes, not for the setText
    // and setCurrentIndex calls in ShowInUse, so loading the fields never writes them back.
    connect(DriverCombo, &QComboBox::activated, this, [this] { TakeStationFields(); });
    connect(PortSpin, &QSpinBox::valueChanged, this, [this] {
        // valueChanged is emitted for setValue too, so focus stands in for a user edit. Without
        // this test, ShowInUse's setValue would run TakeStationFields before DatabaseEdit and
        // UserEdit are filled, copying their previous text back into the settings.
        if (PortSpin->hasFocus())
            TakeStationFields();
    });

    // showEvent repeats both of these steps each time the page is shown while no plan runs.
    ShowInUse();
    RefreshPlans();
    // Records left queued by an earlier session go now, when the database is there.
    QTimer::singleShot(0, this, [this] {
        // With nothing queued the queue label stays as it is. Otherwise SendQueue's outcome is
        // shown, either the recorded line or the count still waiting with its error.
        if (End->RecordsQueued() > 0)
            ShowQueue(End->SendQueue());
    });
}

TStationPage::~TStationPage() = default;

// Executor is kept from RunPlan until PlanFinished resets it; in between, its own Running()
// decides.
bool TStationPage::PlanRunning() const { return Executor && Executor->Running(); }

void TStationPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Skipped while a plan runs: RefreshPlans clears and refills the plan combo, and ShowInUse
    // rewrites the station fields.
    if (!PlanRunning()) {
        ShowInUse();
        RefreshPlans();
    }
}

void TStationPage::ShowInUse()
{
    const TDutDescription& dut = AppSettings.DutDescription;
    // Vendor and model are joined and trimmed, so a missing one leaves no stray space; when both
    // are empty, a hint is shown instead.
    QString text = (dut.Vendor + u' ' + dut.Model).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("(no DUT described: Settings / PSU Info)");
    // The power is added only when it is positive.
    if (dut.Power > 0)
        text += QStringLiteral(", %1 W").arg(dut.Power);
    DutLabel->setText(text);
    LimitsLabel->setText(LimitsProfileInUse());
    StationEdit->setText(AppSettings.Station);
    OperatorEdit->setText(AppSettings.Operator);
    ArchiveEdit->setText(AppSettings.ArchiveFolder);
    const TResultsSettings& r = AppSettings.Results;
    // Index 1 is the PostgreSQL entry; any other driver string shows as SQLite.
    DriverCombo->setCurrentIndex(r.Driver == QLatin1String("postgresql") ? 1 : 0);
    HostEdit->setText(r.Host);
    PortSpin->setValue(r.Port);
    DatabaseEdit->setText(r.Database);
    UserEdit->setText(r.User);
}

void TStationPage::RefreshPlans()
{
    // The choice is remembered by its path (the item data), so it survives the clear and refill.
    // If that file is gone, the combo stays on the first plan listed, or on -1 when there is none.
    const QString chosen = PlanCombo->currentData().toString();
    PlanCombo->clear();
    QStringList names;
    // The station's PlansDir() is read first, then the shipped plans/ folder when ShippedDataDir()
    // is not empty.
    QStringList folders{PlansDir()};
    if (!ShippedDataDir().isEmpty())
        folders << ShippedDataDir() + QStringLiteral("plans/");
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
            if (names.contains(file))
                continue;  // the station's own copy of a shipped plan comes first
            // names holds bare file names, so a shipped plan is skipped whenever the station
            // folder has a file of the same name, whatever its [Plan] Name says.
            names << file;
            const QString path = QFileInfo(dir.filePath(file)).absoluteFilePath();
            // The item shows "[Plan] Name (file)", or the bare file name when that key is missing
            // or empty. The item data is the absolute path, which RunPlan loads.
            const QString name = TIniFile(path).ReadString(QStringLiteral("Plan"), QStringLiteral("Name"), QString());
            PlanCombo->addItem(name.isEmpty() ? file : QStringLiteral("%1 (%2)").arg(name, file), path);
        }
    }
    const int again = PlanCombo->findData(chosen);
    if (again >= 0)
        PlanCombo->setCurrentIndex(again);
}

void TStationPage::TakeStationFields()
{
    // Every station field is copied, trimmed, into AppSettings; nothing is written to disk here.
    AppSettings.Station = StationEdit->text().trimmed();
    AppSettings.Operator = OperatorEdit->text().trimmed();
    AppSettings.ArchiveFolder = ArchiveEdit->text().trimmed();
    TResultsSettings& r = AppSettings.Results;
    r.Driver = DriverCombo->currentData().toString();
    r.Host = HostEdit->text().trimmed();
    r.Port = PortSpin->value();
    r.Database = DatabaseEdit->text().trimmed();
    r.User = UserEdit->text().trimmed();
}

void TStationPage::SaveStationSettings()
{
    // Fields are taken first so the saved values are those on screen. End gets the new places
    // before the write, so it uses them even when the write fails.
    TakeStationFields();
    End->SetPlaces(StationPlacesFromSettings());
    // A failed write, caught as Exception, is reported on the page's message line, not in a
    // dialog.
    try {
        WriteStationSettings();
        ShowMessage(QStringLiteral("Station settings saved to %1").arg(QDir::toNativeSeparators(SettingsFilePath())), false);
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Station settings not saved: %1").arg(e.Message), true);
    }
}

void TStationPage::ShowMessage(const QString& text, bool problem)
{
    MessageLabel->setText(text);
    // A problem shows in bold dark red; otherwise the style sheet is cleared back to the default.
    MessageLabel->setStyleSheet(problem ? QStringLiteral("color: #b00000; font-weight: bold;") : QString());
}

void TStationPage::ShowQueue(const TSendOutcome& sent)
{
    // With nothing waiting and no error, "Recorded" is shown only when this call sent something;
    // otherwise the label is emptied. Any other case shows the waiting count and the error in
    // orange.
    if (sent.Waiting == 0 && sent.Error.isEmpty()) {
        QueueLabel->setText(sent.Sent > 0 ? QStringLiteral("Recorded in the results database.") : QString());
        QueueLabel->setStyleSheet(QString());
        return;
    }
    QueueLabel->setText(QStringLiteral("%1 record(s) wait on this station for the results database: %2")
                            .arg(sent.Waiting)
                            .arg(sent.Error));
    QueueLabel->setStyleSheet(QStringLiteral("color: #b05000;"));
}

void TStationPage::SetRunning(bool running)
{
    // Run and Stop are opposite. The serial, plan choice and station save are locked while a plan
    // runs; the other station fields stay editable.
    RunButton->setEnabled(!running);
    StopButton->setEnabled(running);
    SerialEdit->setReadOnly(running);
    PlanCombo->setEnabled(!running);
    SaveButton->setEnabled(!running);
}

void TStationPage::RunPlan()
{
    // A second start while a plan runs is ignored. The checks that follow are serial, plan chosen,
    // plan loaded and profile loaded; each failure shows a message and starts nothing.
    if (PlanRunning())
        return;
    const QString serial = SerialEdit->text().trimmed();
    if (serial.isEmpty()) {
        ShowMessage(QStringLiteral("Scan or type the unit's serial number first."), true);
        SerialEdit->setFocus();
        return;
    }
    if (PlanCombo->currentIndex() < 0) {
        ShowMessage(QStringLiteral("No test plan to run: put one into %1").arg(QDir::toNativeSeparators(PlansDir())), true);
        return;
    }
    // Loads the absolute path stored as the combo item's data; load errors are shown one per line.
    const TPlanLoad load = LoadTestPlan(PlanCombo->currentData().toString());
    if (!load.Plan) {
        ShowMessage(QStringLiteral("The plan cannot be run:\n") + load.Errors.join(u'\n'), true);
        return;
    }
    QString why;
    // Only the DUT's LimitsProfile name is passed. The profile is loaded before the unit starts
    // and handed to the executor, so a plan never starts without one.
    const std::optional<TLimitsProfile> profile = ProfileForJudgement(QString(), std::nullopt, AppSettings.DutDescription.LimitsProfile, &why);
    if (!profile) {
        ShowMessage(QStringLiteral("The limits profile cannot be loaded: %1").arg(why), true);
        return;
    }

    // Nothing of an earlier unit may be left unwritten when this one starts.
    TakeStationFields();
    // End->SetPlaces gets the places just taken, so unsaved edits already apply. ReadyForNext
    // fills sent in either case, and the queue line shows it whether or not the start goes on.
    End->SetPlaces(StationPlacesFromSettings());
    TSendOutcome sent;
    if (!End->ReadyForNext(&why, &sent)) {
        ShowQueue(sent);
        ShowMessage(why + QStringLiteral("\nMend the archive folder (Station settings) and press \"Run plan\" again."), true);
        return;
    }
    ShowQueue(sent);

    // Plan and Serial are kept for PlanFinished, which names the unit from them.
    Plan = load.Plan;
    Serial = serial;
    // The unit's serial number goes into its result file as the front panel's would.
    AppSettings.DutDescription.SN = serial.left(DutTextLength);
    // The unit's results start empty: its file holds its own runs only.
    Form.bClearGraphs->click();

    VerdictLabel->setText(QStringLiteral("TESTING"));
    VerdictLabel->setStyleSheet(QStringLiteral("background: #dde6f0; color: #203040;"));
    UnitLabel->setText(QStringLiteral("%1, plan %2").arg(serial, Plan->Name.isEmpty() ? QFileInfo(Plan->Path).fileName() : Plan->Name));
    FailingList->clear();
    FilesLabel->clear();
    ShowMessage(QString(), false);
    // The bar is sized from the plan's steps now; PlanProgress then resets the range from each
    // report.
    StepBar->setRange(0, int(Plan->Steps.size()));
    StepBar->setValue(0);
    StepBar->setTextVisible(true);

    Executor = std::make_unique<TPlanExecutor>(*Plan, MainWindowStationRoutines(Form), *profile);
    // With TickMs left at 0, the executor keeps its own interval.
    if (TickMs > 0)
        Executor->SetTickMs(TickMs);
    Executor->OnProgress = [this](const TPlanProgress& p) { PlanProgress(p); };
    // r is captured by value, so the posted call still has the result after the executor's own
    // call has returned.
    Executor->OnFinished = [this](const TPlanResult& r) {
        // The executor is not destroyed inside its own call.
        QTimer::singleShot(0, this, [this, r] { PlanFinished(r); });
    };
    // Run is disabled before Start, so no second start can come in during the plan's first step.
    SetRunning(true);
    Executor->Start();
}

void TStationPage::StopPlan()
{
    if (!PlanRunning())
        return;
    // Stop only asks the executor to stop; the plan ends through OnFinished like any other. Run
    // stays disabled until PlanFinished.
    Executor->Stop();
    StopButton->setEnabled(false);
    ShowMessage(QStringLiteral("The plan stops after the step under way."), false);
}

void TStationPage::PlanProgress(const TPlanProgress& p)
{
    StepLabel->setText(p.Text);
    StepBar->setRange(0, p.StepCount);
    // Steps are reported from 1 and the bar shows steps done: with step 3 of 8 under way, it shows
    // 2 of 8.
    StepBar->setValue(p.Step - 1);
    RunLabel->setText(p.RunText);
    // LeftMs is rounded up: 90500 ms shows "At most 1:31 left".
    TimeLeftLabel->setText(QStringLiteral("At most %1 left").arg(Minutes(p.LeftMs)));
}

void TStationPage::PlanFinished(const TPlanResult& result)
{
    // The total comes from the kept plan, or 0 if there is none.
    StepBar->setValue(result.StepsDone);
    StepLabel->setText(QStringLiteral("Plan %1: %2 of %3 steps done")
                           .arg(PlanEndText(result.End))
                           .arg(result.StepsDone)
                           .arg(Plan ? int(Plan->Steps.size()) : 0));
    RunLabel->clear();
    TimeLeftLabel->clear();
    TFinishedUnit unit;
    unit.Serial = Serial;
    // The plan's name, or its file name when the name is empty, as in RunPlan's unit line.
    unit.PlanName = Plan ? (Plan->Name.isEmpty() ? QFileInfo(Plan->Path).fileName() : Plan->Name) : QString();
    unit.Plan = result;
    // End->Finish judges, archives and records the unit; its outcome drives everything ShowVerdict
    // shows.
    const TUnitEndOutcome outcome = End->Finish(unit);
    ShowVerdict(outcome, result);
    // The executor is destroyed only here, after its own callback has returned. PlanRunning is
    // false from this point.
    Executor.reset();
    SetRunning(false);
    // Ready for the next label.
    SerialEdit->clear();
    SerialEdit->setFocus();
}

void TStationPage::ShowVerdict(const TUnitEndOutcome& outcome, const TPlanResult& result)
{
    const TJudgement& j = outcome.Judgement;
    // Each of the four outcomes has its own word and colours; the text and background replace
    // RunPlan's "TESTING".
    switch (j.Outcome) {
    case TOutcome::Pass:
        VerdictLabel->setText(QStringLiteral("PASS"));
        VerdictLabel->setStyleSheet(QStringLiteral("background: #1e8c3a; color: white;"));
        break;
    case TOutcome::Fail:
        VerdictLabel->setText(QStringLiteral("FAIL"));
        VerdictLabel->setStyleSheet(QStringLiteral("background: #c8102e; color: white;"));
        break;
    case TOutcome::Aborted:
        VerdictLabel->setText(QStringLiteral("NOT COMPLETED"));
        VerdictLabel->setStyleSheet(QStringLiteral("background: #e0a000; color: black;"));
        break;
    case TOutcome::Error:
        VerdictLabel->setText(QStringLiteral("NOT JUDGED"));
        VerdictLabel->setStyleSheet(QStringLiteral("background: #707070; color: white;"));
        break;
    }
    FailingList->clear();
    // The list shows failed items in phase order, then reasons the unit cannot be judged, then
    // reasons it was not completed.
    for (const TJudgedPhase& phase : j.Phases)
        for (const TJudgedItem& item : phase.Items)
            if (item.Verdict == TVerdict::Fail)
                FailingList->addItem(FailingItemText(phase, item));
    for (const QString& reason : j.Errors)
        FailingList->addItem(QStringLiteral("cannot be judged: ") + reason);
    for (const QString& reason : j.Aborted)
        FailingList->addItem(QStringLiteral("not completed: ") + reason);

    // Written shows the archive base with the four extensions; otherwise the archive's error is
    // shown in bold red.
    if (outcome.Archive.Written)
        FilesLabel->setText(QStringLiteral("Files written: %1.dat, .json, .judgement.json, .pdf")
                                .arg(QDir::toNativeSeparators(outcome.Archive.Base)));
    else
        FilesLabel->setText(QStringLiteral("Files NOT written: %1").arg(outcome.Archive.Error));
    FilesLabel->setStyleSheet(outcome.Archive.Written ? QString() : QStringLiteral("color: #b00000; font-weight: bold;"));
    ShowQueue(outcome.Sent);
    QStringList messages;
    // The plan's message is added only when the plan did not complete.
    if (result.End != TPlanEnd::Completed)
        messages << result.Message;
    for (const QString& p : outcome.Problems)
        if (!p.startsWith(QLatin1String("Records wait")))  // the queue's own line says it
            messages << p;
    // The style follows all of outcome.Problems, including lines left out of the text, and a
    // Failed end.
    ShowMessage(messages.join(u'\n'), !outcome.Problems.isEmpty() || result.End == TPlanEnd::Failed);
}

TStationPage* AddStationPage(TMForm& form)
{
    // The page is made without a parent; addTab reparents it into the window's tab widget.
    auto* page = new TStationPage(form);
    form.PC->addTab(page, QStringLiteral("Station"));
    return page;
}
