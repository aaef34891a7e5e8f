/*
 * Builds the settings dialog from the tables of SettingsFields.h and moves values between its
 * controls and AppSettings. BuildFields makes one control per field row and keeps it in
 * FieldControls at the same index, so ShowSettings, TakeSettings, the DUT profile buttons and
 * Default all pair row i with control i. Pages and buttons are built first, then FindControls
 * binds the named members, and only then are values shown and handlers connected. A counter of
 * running calibration uploads holds back OK and closing until the last upload has ended; key
 * filtering works through a property on the edit that eventFilter reads.
 */
#include "ui/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <exception>

#include "config/ApplySettings.h"
#include "config/AutoTestFields.h"
#include "config/Calibration.h"
#include "config/DutProfile.h"
#include "config/LimitsProfile.h"
#include "config/SettingsFile.h"
#include "core/Errors.h"
#include "core/ProgramState.h"
#include "ui/ColorList.h"
#include "ui/SettingsFields.h"
#include "ui/ControlBuilders.h"

namespace {

// Every side tab gets this same size whatever its caption, so a long caption is clipped by the
// text rectangle in paintEvent.
constexpr int TabWidth = 120;
constexpr int TabHeight = 24;
// The pages take the client height minus this panel: 667 - 38 gives 629 pixels for the pages.
constexpr int BottomPanelHeight = 38;
// The name of a dynamic property that holds a TKeyFilter as an int; eventFilter filters only the
// edits that carry it.
const char* const KeyFilterProperty = "KeyFilter";

// Tabs down the left side with their captions written across, as on the pages of a binder.
class TSideTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int) const override { return QSize(TabWidth, TabHeight); }

    // The style draws only the tab shape; the caption is drawn here so it runs horizontally
    // instead of turned as West tabs would show it. The current tab's caption is bold.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            QFont font = painter.font();
            font.setBold(i == currentIndex());
            painter.setFont(font);
            // The caption starts 10 pixels in from the left edge of the tab and keeps 4 pixels
            // clear of the right edge.
            painter.drawText(option.rect.adjusted(10, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, tabText(i));
        }
    }
};

class TSidePages : public QTabWidget {
public:
    explicit TSidePages(QWidget* parent) : QTabWidget(parent)
    {
        // Qt expects the tab bar to be replaced before any tab is added, so this comes before
        // BuildPages adds the pages.
        setTabBar(new TSideTabBar(this));
        setTabPosition(QTabWidget::West);
    }
};

} // namespace

// Pages come first because groups sit on the page widgets, and the buttons need pgStand and
// pgPSUInfo. FindControls throws ERangeError when a named control is absent, so a dialog whose
// table lacks one is never constructed. Values are shown only after every member is bound.
TSettingsForm::TSettingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(ClientWidth, ClientHeight);

    // The filters are given as description|pattern. Save has no overwrite prompt, so an existing
    // profile is replaced.
    OD.Filter = QStringLiteral("Config files (*.ini)|*.ini");
    SD.Filter = QStringLiteral("Config files (*.ini)|*.ini");
    SD.OverwritePrompt = false;

    BuildPages();
    BuildFields();
    BuildButtons();
    BuildStationControls();
    FindControls();
    FormCreate();
    ConnectHandlers();
}

void TSettingsForm::BuildPages()
{
    Pages = new TSidePages(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(0, 0, ClientWidth, ClientHeight - BottomPanelHeight);
    for (const TSettingsPage& page : SettingsPages()) {
        auto* widget = new QWidget;
        widget->setObjectName(page.Name);
        Pages->addTab(widget, page.Caption);
    }
    // These members follow the order of SettingsPages(); if that table is reordered, they point at
    // other pages.
    AdvOfficePage4 = Pages->widget(0);
    pgConnection = Pages->widget(1);
    pgStand = Pages->widget(2);
    pgPSUInfo = Pages->widget(3);
    AdvOfficePage1 = Pages->widget(4);
    AdvOfficePage2 = Pages->widget(5);
    // The pages have their size before their controls are placed, so labels can run to the
    // right edge of their groups.
    Pages->resize(Pages->size());
}

void TSettingsForm::BuildFields()
{
    QMap<QString, QGroupBox*> groups;
    for (const TSettingsGroup& group : SettingsGroups()) {
        const QRect& box = group.Box;
        groups[group.Name] =
            MakeGroup(Pages->widget(group.Page), group.Name, group.Caption, box.x(), box.y(), box.width(), box.height());
    }

    for (const TSettingsField& field : SettingsFields()) {
        QGroupBox* group = groups.value(field.Group);
        const QRect& place = field.Place;
        // A check box carries its own caption. Other controls get a label that ends 4 pixels left
        // of the control: with CaptionX 12 and a control at x 130, the label is 114 wide. The
        // 3-pixel drop lines its text up with the control's text.
        if (field.Kind != TFieldKind::Check && !field.Caption.isEmpty())
            MakeLabel(group, field.Name + QStringLiteral("Label"), field.Caption, field.CaptionX, place.y() + 3,
                      place.x() - field.CaptionX - 4);
        QWidget* control = nullptr;
        switch (field.Kind) {
        case TFieldKind::Check: {
            auto* check = new QCheckBox(field.Caption, group);
            check->setGeometry(place.x(), place.y(), place.width(), 17);
            control = check;
            break;
        }
        case TFieldKind::Real:
        case TFieldKind::Whole:
        case TFieldKind::Text: {
            QLineEdit* edit =
                MakeEdit(group, field.Name, field.InitialText, place.x(), place.y(), place.width(), field.MaxLength);
            // Only filtered edits get the property and the event filter; the others never pass
            // through eventFilter.
            if (field.Filter != TKeyFilter::None) {
                edit->setProperty(KeyFilterProperty, static_cast<int>(field.Filter));
                edit->installEventFilter(this);
            }
            control = edit;
            break;
        }
        case TFieldKind::IndexList:
        case TFieldKind::TextList: {
            auto* list = new QComboBox(group);
            list->setEditable(false);
            list->addItems(field.Entries);
            // When InitialText is not among the entries, indexOf gives -1 and the list starts with
            // no selection. It stays that way until ShowSettings selects an entry.
            list->setCurrentIndex(field.Entries.indexOf(field.InitialText));
            list->setGeometry(place);
            control = list;
            break;
        }
        case TFieldKind::Color: {
            auto* list = new TColorList(group);
            list->setGeometry(place);
            control = list;
            break;
        }
        }
        // Every kind gets the row's Name here. FindControls and the lookups in FormCreate find the
        // controls by these names.
        control->setObjectName(field.Name);
        if (!field.Suffix.isEmpty())
            MakeLabel(group, field.Name + QStringLiteral("Suffix"), field.Suffix, place.right() + 6, place.y() + 3);
        // The push happens once per row, in table order, which keeps FieldControls[i] paired with
        // SettingsFields()[i].
        FieldControls.push_back(control);
    }
}

void TSettingsForm::BuildButtons()
{
    bCalibrate = MakeButton(pgStand, QStringLiteral("bCalibrate"), QStringLiteral("Calibrate"), 8, 428, 90, 25);
    bLoadPSU = MakeButton(pgPSUInfo, QStringLiteral("bLoadPSU"), QStringLiteral("Load"), 8, 428, 75, 25);
    bSavePSU = MakeButton(pgPSUInfo, QStringLiteral("bSavePSU"), QStringLiteral("Save"), 91, 428, 75, 25);

    BottomPanel = new QFrame(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setGeometry(0, ClientHeight - BottomPanelHeight, ClientWidth, BottomPanelHeight);
    bDefault = MakeButton(BottomPanel, QStringLiteral("bDefault"), QStringLiteral("Default"), 8, 7, 75, 25);
    bOk = MakeButton(BottomPanel, QStringLiteral("bOk"), QStringLiteral("OK"), 152, 7, 60, 25);
    bCancel = MakeButton(BottomPanel, QStringLiteral("bCancel"), QStringLiteral("Cancel"), 216, 7, 60, 25);
    // Enter in a field does not press a button: only a click closes the dialog.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void TSettingsForm::BuildStationControls()
{
    MakeLabel(pgPSUInfo, QStringLiteral("LimitsProfileLabel"), QStringLiteral("Limits profile:"), 186, 433);
    LimitsProfileList = new QComboBox(pgPSUInfo);
    LimitsProfileList->setObjectName(QStringLiteral("LimitsProfileList"));
    LimitsProfileList->setGeometry(264, 429, 200, 22);
    // The first entry carries an empty text as its data, so taking it stores an empty profile
    // name. Named entries carry the name itself.
    LimitsProfileList->addItem(QStringLiteral("(none named: %1)").arg(DefaultLimitsProfileName()), QString());
    for (const QString& name : LimitsProfileNames())
        LimitsProfileList->addItem(name, name);

    QGroupBox* group = MakeGroup(pgPSUInfo, QStringLiteral("StationGroup"), QStringLiteral("Station"), 8, 464, 456, 80);
    // Each station edit gets its label at x 12, the edit at x 130 with a width of 250, and at most
    // 60 characters.
    const auto edit = [group](const QString& name, const QString& caption, int y) {
        MakeLabel(group, name + QStringLiteral("Label"), caption, 12, y + 3);
        auto* field = new QLineEdit(group);
        field->setObjectName(name);
        field->setGeometry(130, y, 250, 21);
        field->setMaxLength(60);
        return field;
    };
    StationEdit = edit(QStringLiteral("StationEdit"), QStringLiteral("Station:"), 20);
    OperatorEdit = edit(QStringLiteral("OperatorEdit"), QStringLiteral("Operator:"), 48);
}

void TSettingsForm::FindControls()
{
    // The control type comes from the member's pointer type, and findChild searches every
    // descendant for that objectName. A missing control throws, naming it.
    const auto find = [this](auto*& member, const QString& name) {
        using Control = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<Control*>(name);
        if (!member)
            throw ERangeError(QStringLiteral("the settings dialog has no control ") + name);
    };
    find(cbEnableLog, QStringLiteral("cbEnableLog"));
    find(LVRatioEdit, QStringLiteral("LVRatioEdit"));
    find(GVTimerEdit, QStringLiteral("GVTimerEdit"));
    for (int n = 1; n <= 3; ++n)
        find(GUIColorBox[n], QStringLiteral("GUIColorBox%1").arg(n));
    find(PortList, QStringLiteral("PortList"));
    find(PortSpeedList, QStringLiteral("PortSpeedList"));
    find(PortDataBitsList, QStringLiteral("PortDataBitsList"));
    find(PortParityList, QStringLiteral("PortParityList"));
    find(PortStopbitsList, QStringLiteral("PortStopbitsList"));
    find(PortHandshakingList, QStringLiteral("PortHandshakingList"));
    // The arrays are indexed from 1, hence names[n - 1]: channel 1 gives M3V3Edit, C3V3Edit,
    // Vmin1, Vmax1, Imax1 and Nmax1.
    const char* const names[LoadChannelCount] = {"3V3", "5V", "5Vstb", "12V1", "12V2", "12V3",
                                                 "12V4", "12V5", "12V6", "12V7", "12V8"};
    for (int n = 1; n <= LoadChannelCount; ++n) {
        find(MEdit[n], QStringLiteral("M%1Edit").arg(QLatin1String(names[n - 1])));
        find(CEdit[n], QStringLiteral("C%1Edit").arg(QLatin1String(names[n - 1])));
        find(VminEdit[n], QStringLiteral("Vmin%1").arg(n));
        find(VmaxEdit[n], QStringLiteral("Vmax%1").arg(n));
        find(ImaxEdit[n], QStringLiteral("Imax%1").arg(n));
        find(NmaxEdit[n], QStringLiteral("Nmax%1").arg(n));
    }
    for (int n = 1; n <= 4; ++n)
        find(MTEdit[n], QStringLiteral("MT%1Edit").arg(n));
    find(AREFEdit, QStringLiteral("AREFEdit"));
    find(FADCEdit, QStringLiteral("FADCEdit"));
    find(FCPUEdit, QStringLiteral("FCPUEdit"));
    find(FMCKEdit, QStringLiteral("FMCKEdit"));
    find(MdacList, QStringLiteral("MdacList"));
    find(PSUVendorEdit, QStringLiteral("PSUVendorEdit"));
    find(PSUModelEdit, QStringLiteral("PSUModelEdit"));
    find(PSUCodeEdit, QStringLiteral("PSUCodeEdit"));
    find(PSUSerialEdit, QStringLiteral("PSUSerialEdit"));
    find(PSUPowerEdit, QStringLiteral("PSUPowerEdit"));
    find(DotShapeList, QStringLiteral("DotShapeList"));
    find(DWEdit, QStringLiteral("DWEdit"));
    find(DHEdit, QStringLiteral("DHEdit"));
}

// PSUCEdit and ColorBox are looked up without the check that FindControls makes. ShowDutFields
// runs after ShowSettings, and it is the step that selects the limits profile entry.
void TSettingsForm::FormCreate()
{
    // The 32 port entries are made with the list (SettingsFields); the first is selected.
    PortList->setCurrentIndex(0);
    // The lookup tables of the current fields and the colour lists.
    for (int n = 1; n <= LoadChannelCount; ++n)
        PSUCEdit[n] = findChild<QLineEdit*>(QStringLiteral("PSUC%1Edit").arg(n));
    for (int n = 1; n <= 28; ++n)
        ColorBox[n] = findChild<TColorList*>(QStringLiteral("ColorBox%1").arg(n));
    ShowSettings();
    ShowDutFields(AppSettings.DutDescription);
}

void TSettingsForm::ConnectHandlers()
{
    const auto on = [this](QPushButton* button, void (TSettingsForm::*handler)()) {
        // Each click runs its handler through GuardEvent instead of calling it directly.
        connect(button, &QPushButton::clicked, this, [this, handler] { GuardEvent([this, handler] { (this->*handler)(); }); });
    };
    on(bOk, &TSettingsForm::bOkClick);
    on(bCancel, &TSettingsForm::bCancelClick);
    on(bDefault, &TSettingsForm::bDefaultClick);
    on(bCalibrate, &TSettingsForm::bCalibrateClick);
    on(bLoadPSU, &TSettingsForm::bLoadPSUClick);
    on(bSavePSU, &TSettingsForm::bSavePSUClick);
}

void TSettingsForm::ShowSettings()
{
    const auto& fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i)
        ShowField(fields[i], FieldControls[i], AppSettings, AppSettings.DutDescription);
    StationEdit->setText(AppSettings.Station);
    OperatorEdit->setText(AppSettings.Operator);
}

void TSettingsForm::TakeSettings()
{
    const auto& fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i)
        TakeFieldShowingFailure(i, AppSettings.DutDescription);
    AppSettings.Station = StationEdit->text().trimmed();
    AppSettings.Operator = OperatorEdit->text().trimmed();
    AppSettings.DutDescription.LimitsProfile = LimitsProfileList->currentData().toString();
}

void TSettingsForm::TakeFieldShowingFailure(size_t i, TDutDescription& dut)
{
    const TSettingsField& field = SettingsFields()[i];
    // Only Exception is caught here. The page is switched before setFocus so that the focused
    // control is visible, and the same exception is rethrown.
    try {
        TakeField(field, FieldControls[i], AppSettings, dut);
    } catch (const Exception&) {
        // The message names the value; the page that holds it comes to the front, with the
        // field ready to be put right.
        Pages->setCurrentIndex(field.Page);
        FieldControls[i]->setFocus();
        throw;
    }
}

void TSettingsForm::ShowDutFields(const TDutDescription& record)
{
    // This is a copy because ShowField takes the description by non-const reference, while the
    // record passed in must stay untouched.
    TDutDescription shown = record;
    const auto& fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Dut)
            ShowField(fields[i], FieldControls[i], AppSettings, shown);
    // A profile named that is not among the files (yet) is still shown, and kept.
    int entry = LimitsProfileList->findData(record.LimitsProfile);
    if (entry < 0) {
        LimitsProfileList->addItem(record.LimitsProfile, record.LimitsProfile);
        entry = LimitsProfileList->count() - 1;
    }
    LimitsProfileList->setCurrentIndex(entry);
}

void TSettingsForm::TakeDutFields(TDutDescription& record)
{
    const auto& fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Dut)
            TakeFieldShowingFailure(i, record);
    // Only the DUT rows go into the given record, and nothing goes into AppSettings.
    record.LimitsProfile = LimitsProfileList->currentData().toString();
}

void TSettingsForm::bOkClick()
{
    // Pressed during a calibration upload: OK runs once the upload has ended, so that the
    // load ratio does not go out between two calibration requests.
    if (UploadsRunning > 0) {
        // Only the first request made during an upload is kept; a Close recorded by done is not
        // replaced by OK.
        if (AfterUpload == TAfterUpload::Nothing)
            AfterUpload = TAfterUpload::Ok;
        return;
    }
    // If a field throws, nothing below runs: no file is written and the dialog stays open on the
    // failing field's page.
    TakeSettings();
    WriteAutoTestParams();
    WriteSettingsFile();
    if (StandIdentified)
        SendLoadRatio();
    ApplySettings();
    accept();
}

void TSettingsForm::bCancelClick() { reject(); }

// Only rows on the page being shown are reset, and DefaultField leaves Keep rows alone.
void TSettingsForm::bDefaultClick()
{
    const int page = Pages->currentIndex();
    const auto& fields = SettingsFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Page == page)
            DefaultField(fields[i], FieldControls[i]);
}

void TSettingsForm::bCalibrateClick()
{
    // The upload uses the values in the controls. If a field fails here, the counter is not raised
    // and no upload starts.
    TakeSettings();
    // The dialog stays up while the upload runs (its buttons stay live during the waits); an
    // OK, Cancel or close pressed meanwhile takes effect when the last upload has ended, also
    // when it ended in a failure.
    ++UploadsRunning;
    std::exception_ptr failure;
    try {
        UploadCalibration();
    } catch (...) {
        // The failure is caught so that the counter always comes down and the deferred request
        // still runs. It is shown, not rethrown.
        failure = std::current_exception();
    }
    --UploadsRunning;
    if (failure)
        ShowFailure(failure);
    if (UploadsRunning > 0)
        return;
    const TAfterUpload after = AfterUpload;
    // The request is cleared before it is acted on, so bOkClick, which now sees no uploads
    // running, goes through its full path.
    AfterUpload = TAfterUpload::Nothing;
    if (after == TAfterUpload::Ok)
        bOkClick();
    else if (after == TAfterUpload::Close)
        QDialog::done(ClosingResult);
}

void TSettingsForm::bLoadPSUClick()
{
    if (!ChooseOpenFile(OD))
        return;
    // A file without the section, or no file at all, gives the defaults.
    ReadDutDescription(ProfileBuffer, OD.FileName);
    // The loaded profile fills only the PSU Info controls. It reaches AppSettings.DutDescription
    // only when OK takes the fields.
    ShowDutFields(ProfileBuffer);
}

void TSettingsForm::bSavePSUClick()
{
    if (!ChooseSaveFile(SD))
        return;
    // Every field is taken before the file is touched: a field that fails leaves it as it was.
    TakeDutFields(ProfileBuffer);
    // The name returned by ProfileFileName replaces the chosen one and is the file written.
    SD.FileName = ProfileFileName(SD.FileName);
    WriteDutDescription(ProfileBuffer, SD.FileName);
}

// reject() and accept() end here with their result, so Cancel and the close box are held back like
// OK during an upload.
void TSettingsForm::done(int result)
{
    if (UploadsRunning > 0) {
        if (AfterUpload == TAfterUpload::Nothing) {
            AfterUpload = TAfterUpload::Close;
            ClosingResult = result;
        }
        return;
    }
    QDialog::done(result);
}

bool TSettingsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QVariant filter = watched->property(KeyFilterProperty);
        // Returning true discards the key press; all other events and unfiltered objects go to
        // QDialog.
        if (filter.isValid())
            return FilterDiscardsKey(static_cast<TKeyFilter>(filter.toInt()), static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void TSettingsForm::showEvent(QShowEvent* event)
{
    // Centred on the screen, not on the main window.
    if (!event->spontaneous())
        CentreOnScreen(this);
    QDialog::showEvent(event);
}

int ShowSettingsDialog(QWidget* parent)
{
    // The dialog lives on the stack, so it is freed when exec returns.
    TSettingsForm form(parent);
    form.Pages->setCurrentIndex(0);
    return form.exec();
}
