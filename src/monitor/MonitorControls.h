#pragma once
// The window's controls the monitor writes and reads: the per-channel tables (entry n of each
// is the control whose name is the pattern with n written in decimal, "C4Sensor" being
// CurrentLabelTable[4]) and the single controls of the right panel, the front panel, the
// transient-response group and the debug page, each through its small interface of
// core/Controls.h (labels, fields and buttons are text controls; a bar's position and range
// are written quietly, so the monitor runs the moved-bar rule itself where it applies). The
// window fills them with handles of its widgets while it builds itself and empties them when
// it goes; without a window they stay empty and the monitor keeps the program state alone,
// writing no control.

#include "core/Controls.h"
#include "core/IndexedArray.h"

class QTimer;

// The manual-loading page, load channels 1..11.
inline IndexedArray<TTextControl*, 1, 11> LoadEditTable{};              // "PSUC" n "Edit"
inline IndexedArray<TBarControl*, 1, 11> LoadBarTable{};                // "PSUC" n "Bar"
inline IndexedArray<TTextControl*, 1, 11> CurrentLabelTable{};          // "C" n "Sensor"
inline IndexedArray<TTextControl*, 1, 11> VoltageLabelTable{};          // "V" n "Sensor"
inline IndexedArray<TTextControl*, 1, 11> PowerLabelTable{};            // "P" n "Sensor"
inline IndexedArray<TTextControl*, 1, 11> EstPowerLabelTable{};         // "EstPower" n
inline IndexedArray<TTextControl*, 1, 11> NoiseLevelLabelTable{};       // "NL" n "Sensor"
inline IndexedArray<TTextControl*, 1, 11> NoiseFreqLabelTable{};        // "NF" n "Sensor"
inline IndexedArray<TTextControl*, 1, 11> PassLabelTable{};             // "CP" n "Status"

// The front panel, channels 1..12.
inline IndexedArray<TTextControl*, 1, 12> FrontVoltageLabelTable{};     // "FPV" n "Sensor"
inline IndexedArray<TTextControl*, 1, 12> FrontCurrentLabelTable{};     // "FPC" n "Sensor"
inline IndexedArray<TTextControl*, 1, 12> FrontNoiseLevelLabelTable{};  // "FPNL" n "Sensor"
inline IndexedArray<TTextControl*, 1, 12> FrontNoiseFreqLabelTable{};   // "FPNF" n "Sensor"
inline IndexedArray<TTextControl*, 1, 12> FrontDeviationLabelTable{};   // "FPVD" n "Sensor"
inline IndexedArray<TTextControl*, 1, 12> FrontPassLabelTable{};        // "FPCP" n "Status"

struct TMonitorControls {
    // The stand group of the right panel and the polling timer.
    TTextControl* ConnectButton = nullptr;
    TTextControl* DisconnectButton = nullptr;
    TTextControl* ConnectInfoLabel = nullptr;
    TTextControl* ErrorLabel = nullptr;
    QTimer* PollTimer = nullptr;
    // The power supply group and its on-time clock.
    TTextControl* PsuStatusLabel = nullptr;
    TTextControl* PwrOnLabel = nullptr;
    TTextControl* PwrOffLabel = nullptr;
    TTextControl* OnTimeLabel = nullptr;
    QTimer* OnTimeTimer = nullptr;
    // The output power summary: low voltage, high voltage, total, efficiency.
    IndexedArray<TTextControl*, 1, 4> PowerSummaryLabels{};
    // The front panel's status line, hardware report and auxiliary readings (-12V, 5Vstb).
    TTextControl* FrontPanelErrorPanel = nullptr;
    TTextControl* HwInfoMfg = nullptr;
    TTextControl* HwInfoBoardId = nullptr;
    TTextControl* HwInfoFirmware = nullptr;
    TTextControl* HwInfoCalibrated = nullptr;
    TTextControl* HwInfoModelId = nullptr;
    TTextControl* Minus12Label = nullptr;
    TTextControl* StandbyAuxLabel = nullptr;
    // The transient-response group.
    TChoiceControl* ChannelList = nullptr;
    TTextControl* TransientCurrentEdit = nullptr;
    TTextControl* TransientIntervalEdit = nullptr;
    TCheckControl* TransientEnable = nullptr;
    // The debug page's fields: the text to take as received, and the text to send.
    TTextControl* DebugReceiveEdit = nullptr;
    TTextControl* DebugSendEdit = nullptr;
};

inline TMonitorControls MonitorControls;
