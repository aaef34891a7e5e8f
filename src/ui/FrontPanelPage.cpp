// The "Front Panel" page: twelve channel panels, the test buttons, the transient-response and
// auto-testing groups, the stand's status line and the hardware, auxiliary, fan and timer groups.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ui/ChannelLayout.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {
// Fills %1 of a Latin-1 pattern with n: "FPV%1Sensor" and 3 give "FPV3Sensor".
QString Name(const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); }
} // namespace

void TMForm::BuildFrontPanelPage()
{
    TabFrontPanel = new QWidget;
    TabFrontPanel->setObjectName(QStringLiteral("TabFrontPanel"));
    PC->addTab(TabFrontPanel, QStringLiteral("Front Panel"));
    QWidget* page = TabFrontPanel;

    // Channels run from 1 to 12 and index the FP arrays directly, which leaves index 0 of those
    // arrays unset; ChannelLayout itself is read from 0.
    for (int n = 1; n <= 12; ++n) {
        const TChannelLayout& layout = ChannelLayout[n - 1];
        auto* panel = new QFrame(page);
        panel->setObjectName(QString::fromLatin1(layout.PanelName));
        // Every panel is 150 by 150 px; only its position and background colour come from the
        // layout.
        panel->setGeometry(layout.Left, layout.Top, 150, 150);
        panel->setFrameShape(QFrame::StyledPanel);
        SetBackground(panel, layout.Red, layout.Green, layout.Blue);
        FrontPanel[n] = panel;

        FPTitle[n] = MakeLabel(panel, Name("FPTitle%1", n), QString::fromLatin1(layout.FrontTitle), 8, 8);
        // Right-aligned with no left limit: its right edge settles at 50 plus the width of "0%",
        // and longer percentages grow leftward from there, whole.
        FPVDSensor[n] = MakeAutoSizeLabel(panel, Name("FPVD%1Sensor", n), QStringLiteral("0%"), 50, 32,
                                          Qt::AlignRight, 15, true);
        // Width 0 runs the verdict from x 97 to 2 px short of the panel's 150 px edge, which
        // leaves 51 px.
        FPCPStatus[n] = MakeLabel(panel, Name("FPCP%1Status", n), QStringLiteral("PASS"), 97, 32, 0, 0, 15, true);
        // A reading far off its usual width is drawn smaller, whole, inside its tile.
        FPVSensor[n] = MakeFitLabel(panel, Name("FPV%1Sensor", n), QStringLiteral("0 VDC"), 3, 67, 134, 25, 16, true);
        FPCSensor[n] = MakeFitLabel(panel, Name("FPC%1Sensor", n), QStringLiteral("0 ADC"), 3, 91, 134, 25, 16, true);
        // The alignment is set after creation; TFitLabel's hand drawing uses it too, so shrunk
        // readings are centred as well.
        FPVSensor[n]->setAlignment(Qt::AlignCenter);
        FPCSensor[n]->setAlignment(Qt::AlignCenter);
        // A fixed 80 px for the noise level but height 0, so the height fits the 12 px font; the
        // frequency beside it runs to the panel's edge.
        FPNLSensor[n] = MakeLabel(panel, Name("FPNL%1Sensor", n), QStringLiteral("0 mV"), 16, 128, 80, 0, 12);
        FPNFSensor[n] = MakeLabel(panel, Name("FPNF%1Sensor", n), QStringLiteral("0 kHz"), 103, 128, 0, 0, 12);
    }

    // The four stand-run tests: start buttons, and below them stop buttons the stand's
    // acknowledgements enable.
    const auto testButtons = [this, page](int left, QPushButton*& start, const char* startName, const char* startText,
                                          QPushButton*& stop, const char* stopName, const char* stopText) {
        // Start and stop share a left edge and a width of 145 px, and the four columns sit 152 px
        // apart (0, 152, 304, 456).
        start = MakeButton(page, QString::fromLatin1(startName), QString::fromLatin1(startText), left, 304, 145, 33, 16);
        stop = MakeButton(page, QString::fromLatin1(stopName), QString::fromLatin1(stopText), left, 340, 145, 25, 16);
        stop->setEnabled(false);
    };
    testButtons(0, bATStart, "bATStart", "Start KHX", bATStop, "bATStop", "Stop KHX");
    testButtons(152, bStartPFC, "bStartPFC", "Start PFC", bStopPFC, "bStopPFC", "Stop PFC");
    testButtons(304, bStartNoise, "bStartNoise", "Start Noise", bStopNoise, "bStopNoise", "Stop Noise");
    testButtons(456, bSTStart, "bSTStart", "Start +5Vstb", bSTStop, "bSTStop", "Stop +5Vstb");

    TRGroup = MakeGroup(page, QStringLiteral("TRGroup"), QStringLiteral("Transient response"), 0, 368, 169, 145);
    MakeLabel(TRGroup, QStringLiteral("TRChannelLabel"), QStringLiteral("Channel:"), 8, 21, 70);
    ChannelList = new QComboBox(TRGroup);
    ChannelList->setObjectName(QStringLiteral("ChannelList"));
    // Not editable, so only listed entries can be chosen; the list is left empty here.
    ChannelList->setEditable(false);
    ChannelList->setGeometry(80, 17, 81, 21);
    MakeLabel(TRGroup, QStringLiteral("TRCurrentLabel"), QStringLiteral("Current, A:"), 8, 46, 70);
    // At most 2 typed characters for the current and 4 for the interval, which starts at 5000.
    TRCEdit = MakeEdit(TRGroup, QStringLiteral("TRCEdit"), QString(), 80, 42, 81, 2);
    MakeLabel(TRGroup, QStringLiteral("TRIntervalLabel"), QStringLiteral("Interval, ms:"), 8, 71, 70);
    TRIEdit = MakeEdit(TRGroup, QStringLiteral("TRIEdit"), QStringLiteral("5000"), 80, 67, 81, 4);
    cbTREnable = new QCheckBox(QStringLiteral("enable load"), TRGroup);
    cbTREnable->setObjectName(QStringLiteral("cbTREnable"));
    cbTREnable->setGeometry(8, 92, 150, 17);
    bApplyTR = MakeButton(TRGroup, QStringLiteral("bApplyTR"), QStringLiteral("Apply"), 8, 114, 49, 23);
    bStartTR = MakeButton(TRGroup, QStringLiteral("bStartTR"), QStringLiteral("Start"), 60, 114, 49, 23);
    bStopTR = MakeButton(TRGroup, QStringLiteral("bStopTR"), QStringLiteral("Stop"), 112, 114, 49, 23);
    bStopTR->setEnabled(false);
    InstallDigitFilter(TRCEdit);
    InstallDigitFilter(TRIEdit);

    // The auto-testing fields, in the order they are shown (ATEdit7 sits fourth).
    ATGroup = MakeGroup(page, QStringLiteral("ATGroup"), QStringLiteral("Auto-testing settings"), 176, 368, 177, 185);
    // Edit is the number in the ATEdit index and in the control names, not the row, so the rows
    // can follow the order on screen while the names keep their numbers.
    struct Field {
        int Edit;
        const char* Caption;
        int MaxLength;
        const char* Text;
    };
    const Field fields[] = {
        {1, "MP, +3.3 and +5, W:", 4, "0"}, {2, "MP, +12, W:", 4, "0"}, {3, "Total max. power, W:", 4, "0"},
        {7, "+5Vstb max. power, W:", 4, "0"}, {4, "12V rails:", 1, "2"}, {5, "PSU type:", 1, "0"},
        {6, "Steps:", 3, "200"},
    };
    for (int row = 0; row < 7; ++row) {
        const Field& field = fields[row];
        // Rows are 23 px apart from y 20: row 3 (ATEdit7) sits at 89, and its caption 3 px lower,
        // at 92.
        const int top = 20 + 23 * row;
        MakeLabel(ATGroup, Name("ATLabel%1", field.Edit), QString::fromLatin1(field.Caption), 8, top + 3, 115);
        // Indexed by field.Edit, so ATEdit[7] is filled by the fourth row and ATEdit[4] to
        // ATEdit[6] by the rows after it.
        ATEdit[field.Edit] = MakeEdit(ATGroup, Name("ATEdit%1", field.Edit), QString::fromLatin1(field.Text), 124, top,
                                      45, field.MaxLength);
        InstallDigitFilter(ATEdit[field.Edit]);
    }

    AdvGlowButton3 = MakeButton(page, QStringLiteral("AdvGlowButton3"), QStringLiteral("SET ALL 1A LOAD"), 0, 520, 169, 24, 13);
    AdvGlowButton5 = MakeButton(page, QStringLiteral("AdvGlowButton5"), QStringLiteral("SET ALL 0A LOAD"), 0, 548, 169, 24, 13);

    // It spans 705 px from the page's left edge, short of the right-hand groups at x 728.
    FrontPanelErrorPanel = MakeLabel(page, QStringLiteral("FrontPanelErrorPanel"), QStringLiteral("Status: No errors"),
                                     0, 576, 705, 32, 16, true);
    FrontPanelErrorPanel->setFrameShape(QFrame::StyledPanel);
    FrontPanelErrorPanel->setIndent(8);
    // It starts in GoodColor through SetTextColor, so later sets of the same colour take that
    // routine's shortcut.
    SetTextColor(FrontPanelErrorPanel, GoodColor);

    // The right-hand groups are stacked at x 728, each 177 px wide, from y 360 down to 608, level
    // with the bottom of the status line (576 + 32).
    HwInfoGroup = MakeGroup(page, QStringLiteral("HwInfoGroup"), QStringLiteral("Hardware info"), 728, 360, 177, 100);
    // Width 0 gives each label the rest of the group's width: 177 - 8 - 2 = 167 px.
    HwInfoMFG = MakeLabel(HwInfoGroup, QStringLiteral("HwInfoMFG"), QStringLiteral("MFG:"), 8, 18);
    HwInfoBoardId = MakeLabel(HwInfoGroup, QStringLiteral("HwInfoBoardId"), QStringLiteral("Board ID:"), 8, 33);
    HwInfoFirmware = MakeLabel(HwInfoGroup, QStringLiteral("HwInfoFirmware"), QStringLiteral("Firmware:"), 8, 48);
    HwInfoCalibrated = MakeLabel(HwInfoGroup, QStringLiteral("HwInfoCalibrated"), QStringLiteral("Calibrated:"), 8, 63);
    HwInfoModelId = MakeLabel(HwInfoGroup, QStringLiteral("HwInfoModelId"), QStringLiteral("Model ID:"), 8, 78);

    AuxGroup = MakeGroup(page, QStringLiteral("AuxGroup"), QStringLiteral("Aux. voltages"), 728, 466, 177, 46);
    AuxSensor1 = MakeLabel(AuxGroup, QStringLiteral("AuxSensor1"), QStringLiteral("-12V voltage:"), 8, 16);
    AuxSensor2 = MakeLabel(AuxGroup, QStringLiteral("AuxSensor2"), QStringLiteral("5Vstb voltage:"), 8, 30);

    FanGroup = MakeGroup(page, QStringLiteral("FanGroup"), QStringLiteral("Fan control"), 728, 516, 177, 46);
    FANLabel1 = MakeLabel(FanGroup, QStringLiteral("FANLabel1"), QStringLiteral("FAN1 speed, RPM:"), 8, 16);
    FANLabel2 = MakeLabel(FanGroup, QStringLiteral("FANLabel2"), QStringLiteral("FAN2 speed, RPM:"), 8, 30);

    TimerGroup = MakeGroup(page, QStringLiteral("TimerGroup"), QStringLiteral("Timer"), 728, 566, 177, 42);
    TimerLabel = MakeLabel(TimerGroup, QStringLiteral("TimerLabel"), QStringLiteral("00:00:00"), 8, 16, 0, 0, 16, true);
}
