/*
 * Connects the window to the link, monitor, stand-run and configuration code: four global control
 * records get the window's widgets and callbacks, and the monitor's and runs' frame handlers are
 * registered. WireStandControls fills the records in order and empties them when the window is
 * destroyed. Most callbacks reach the window through the global MForm rather than the form passed
 * in, and they do nothing once MForm is null. ShowOptions makes the tabs, the noise labels and the
 * channel-group colours follow the settings. ConnectManualLoading wires the per-channel load
 * controls and the Set All buttons, and runs each handler inside GuardEvent.
 */
#include "ui/WireStand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "autotests/RunFrames.h"
#include "autotests/StandRunControls.h"
#include "core/AppSettings.h"
#include "config/ConfigControls.h"
#include "core/Definitions.h"
#include "core/Dialogs.h"
#include "link/DebugFeed.h"
#include "link/LinkControls.h"
#include "monitor/ManualLoading.h"
#include "monitor/MonitorControls.h"
#include "monitor/MonitorFrames.h"
#include "monitor/TransientResponse.h"
#include "ui/ControlHandles.h"
#include "ui/MainForm.h"
#include "ui/PaintPacer.h"
#include "ui/ControlBuilders.h"

namespace {

// Maps each TLinkText to its label; the four temperatures use TSensor 1 to 4, and a value the
// switch does not list gives nullptr.
QLabel* LinkLabel(TMForm& form, TLinkText which)
{
    switch (which) {
    case TLinkText::Status: return form.StatusPanel[0];
    case TLinkText::Fan1: return form.FANLabel1;
    case TLinkText::Fan2: return form.FANLabel2;
    case TLinkText::AcVoltage: return form.ACVLabel;
    case TLinkText::AcCurrent: return form.ACCLabel;
    case TLinkText::AcFrequency: return form.ACFLabel;
    case TLinkText::AcPower: return form.ACPLabel;
    case TLinkText::Temperature1: return form.TSensor[1];
    case TLinkText::Temperature2: return form.TSensor[2];
    case TLinkText::Temperature3: return form.TSensor[3];
    case TLinkText::Temperature4: return form.TSensor[4];
    }
    return nullptr;
}

// The hooks reach the window through MForm: once it is gone they do nothing.
void WireLink(TMForm& form)
{
    TLinkControls& link = LinkControls;
    link.Port = form.COM;
    link.ShowText = [](TLinkText which, const QString& text) {
        if (MForm)
            LinkLabel(*MForm, which)->setText(text);
    };
    link.ShowDisconnected = [] {
        if (!MForm)
            return;
        TMForm& window = *MForm;
        // Disconnect is greyed out and Connect comes back, the poll timer stops and the status
        // panel is cleared, so the window returns to its idle state.
        window.bDisconnect->setEnabled(false);
        window.bConnect->setEnabled(true);
        window.GVTimer->stop();
        window.ConnectInfoLabel->setText(QStringLiteral("Disconnected"));
        SetTextColor(window.ConnectInfoLabel, NeutralColor);
        window.StatusPanel[0]->clear();
    };
    link.AppendToMemo = [](const QString& text) {
        if (!MForm)
            return;
        QPlainTextEdit& memo = *MForm->DebugMemo;
        memo.appendPlainText(text);
        TrimDebugDocument(*memo.document());
    };
    link.ClearMemo = [] {
        if (MForm)
            MForm->DebugMemo->clear();
    };
    link.EventPass = [] { PacedEventPass(MForm); };
}

void WireMonitor(TMForm& form)
{
    TMonitorControls& c = MonitorControls;
    c.ConnectButton = TextHandle(form.bConnect);
    c.DisconnectButton = TextHandle(form.bDisconnect);
    c.ConnectInfoLabel = TextHandle(form.ConnectInfoLabel);
    c.ErrorLabel = TextHandle(form.ErrorLabel);
    // The two timers go in as plain pointers, and the labels and edits go in as handles.
    c.PollTimer = form.GVTimer;
    c.PsuStatusLabel = TextHandle(form.PSUStatusLabel);
    c.PwrOnLabel = TextHandle(form.PWRONLabel);
    c.PwrOffLabel = TextHandle(form.PWROFFLabel);
    c.OnTimeLabel = TextHandle(form.TimerLabel);
    c.OnTimeTimer = form.PSUOnTimer;
    c.PowerSummaryLabels = {{TextHandle(form.PSUpower1Label), TextHandle(form.PSUpower2Label),
                             TextHandle(form.PSUpower3Label), TextHandle(form.PSUpower4Label)}};
    c.FrontPanelErrorPanel = TextHandle(form.FrontPanelErrorPanel);
    c.HwInfoMfg = TextHandle(form.HwInfoMFG);
    c.HwInfoBoardId = TextHandle(form.HwInfoBoardId);
    c.HwInfoFirmware = TextHandle(form.HwInfoFirmware);
    c.HwInfoCalibrated = TextHandle(form.HwInfoCalibrated);
    c.HwInfoModelId = TextHandle(form.HwInfoModelId);
    // The -12V and standby auxiliary readings are shown in AuxSensor1 and AuxSensor2.
    c.Minus12Label = TextHandle(form.AuxSensor1);
    c.StandbyAuxLabel = TextHandle(form.AuxSensor2);
    c.ChannelList = ChoiceHandle(form.ChannelList);
    c.TransientCurrentEdit = TextHandle(form.TRCEdit);
    c.TransientIntervalEdit = TextHandle(form.TRIEdit);
    c.TransientEnable = CheckHandle(form.cbTREnable);
    c.DebugReceiveEdit = TextHandle(form.DebugEdit1);
    c.DebugSendEdit = TextHandle(form.DebugEdit2);
    RegisterMonitorFrameHandlers();
}

void WireStandRuns(TMForm& form)
{
    TStandRunControls& runs = StandRunControls;
    // Each run has its own Start/Stop pair, and ShowRunState enables exactly one button of that
    // pair.
    runs.ShowRunState = [](TStandRun run, bool running) {
        if (!MForm)
            return;
        TMForm& window = *MForm;
        switch (run) {
        case TStandRun::CrossLoad: ShowRunState(window.bATStart, window.bATStop, running); break;
        case TStandRun::Noise: ShowRunState(window.bStartNoise, window.bStopNoise, running); break;
        case TStandRun::Efficiency: ShowRunState(window.bStartPFC, window.bStopPFC, running); break;
        case TStandRun::Standby: ShowRunState(window.bSTStart, window.bSTStop, running); break;
        }
    };
    runs.ShowStatus = [](const QString& text) {
        if (MForm)
            MForm->StatusPanel[0]->setText(text);
    };
    // The runs share the window's SD and OD dialog records.
    runs.SaveDialog = &form.SD;
    runs.OpenDialog = &form.OD;
    RegisterRunFrameHandlers();
}

// The window follows the options: the optional pages keep their indices while their tabs are
// hidden; noise readings exist only on stands with the extended converter (the -12V panel's
// noise labels stay hidden whatever the setting); the channel groups take their colours.
void ShowOptions(TMForm& form)
{
    form.PC->setTabVisible(form.PC->indexOf(form.TabDebug), AppSettings.DebugMode);
    form.PC->setTabVisible(form.PC->indexOf(form.TabEfficiency), AppSettings.EfcPfcTest);
    form.BlockAC->setVisible(AppSettings.EfcPfcTest);

    // The arrays are indexed from 1, so channel n is entry n, up to LoadChannelCount.
    for (int n = 1; n <= LoadChannelCount; ++n) {
        form.NLSensor[n]->setVisible(AppSettings.ExtendedAdc);
        form.NFSensor[n]->setVisible(AppSettings.ExtendedAdc);
        form.FPNLSensor[n]->setVisible(AppSettings.ExtendedAdc);
        form.FPNFSensor[n]->setVisible(AppSettings.ExtendedAdc);
    }

    // Group colours: channel 1 takes GUIColor[1], channels 2 and 3 share GUIColor[2], and every
    // channel from 4 on takes GUIColor[3].
    SetBackground(form.CHGB[1], AppSettings.GUIColor[1]);
    SetBackground(form.CHGB[2], AppSettings.GUIColor[2]);
    SetBackground(form.CHGB[3], AppSettings.GUIColor[2]);
    for (int n = 4; n <= LoadChannelCount; ++n)
        SetBackground(form.CHGB[n], AppSettings.GUIColor[3]);
}

// The form argument is unused: every callback reads through MForm, so it goes quiet once the
// window is gone.
void WireConfig(TMForm&)
{
    TConfigControls& config = ConfigControls;
    // Without a window, a field reads as an empty string.
    config.FieldText = [](int n) { return MForm ? MForm->ATEdit[n]->text() : QString(); };
    config.ShowFieldText = [](int n, const QString& text) {
        if (MForm)
            MForm->ATEdit[n]->setText(text);
    };
    config.ShowOptions = [] {
        if (MForm)
            ShowOptions(*MForm);
    };
    // These two are handed over directly, with no MForm check of their own.
    config.RefreshLoadControls = RefreshLoadControls;
    config.ShowTransientParams = ChannelListChange;
}

} // namespace

void WireStandControls(TMForm& form)
{
    // Fills the four records in turn; the destroyed-handler below resets all four at once.
    WireLink(form);
    WireMonitor(form);
    WireStandRuns(form);
    WireConfig(form);
    QObject::connect(&form, &QObject::destroyed, [] {
        // Resetting to defaults drops the widget pointers and handles held in the records, such as
        // the port and the poll timer.
        LinkControls = {};
        MonitorControls = {};
        StandRunControls = {};
        ConfigControls = {};
    });
}

void ShowRunState(QPushButton* start, QPushButton* stop, bool running)
{
    // Exactly one of the two buttons is enabled at any time.
    start->setEnabled(!running);
    stop->setEnabled(running);
}

void ConnectManualLoading()
{
    // MForm must be set, because it is dereferenced without a check.
    TMForm& form = *MForm;
    for (int n = 1; n <= LoadChannelCount; ++n) {
        // Each channel's slider, edit and Set button gets its own connection that carries n by
        // value. The window is the context object, so the connections end with it, and every
        // handler runs inside GuardEvent.
        QObject::connect(form.PSUCBar[n], &QSlider::valueChanged, &form,
                         [n] { GuardEvent([n] { LoadBarChange(n); }); });
        QObject::connect(form.PSUCEdit[n], &QLineEdit::returnPressed, &form,
                         [n] { GuardEvent([n] { LoadEditEnter(n); }); });
        QObject::connect(form.bSet[n], &QPushButton::clicked, &form,
                         [n] { GuardEvent([n] { bSetClick(n); }); });
    }
    // Binds a button to SetAllLoads with a fixed value. The lambda is used only within this
    // function, so capturing form by reference is enough.
    const auto setAll = [&form](QPushButton* button, uint8_t amps) {
        QObject::connect(button, &QPushButton::clicked, &form, [amps] { GuardEvent([amps] { SetAllLoads(amps); }); });
    };
    // Two buttons send 1 and two send 0.
    setAll(form.bSetAll1, 1);
    setAll(form.AdvGlowButton3, 1);
    setAll(form.bSetAll0, 0);
    setAll(form.AdvGlowButton5, 0);
}
