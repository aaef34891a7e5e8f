#pragma once
// The window's controls the monitor writes and reads: the per-channel tables (entry n of each
// is the control whose name is the pattern with n written in decimal, "C4Sensor" being
// CurrentLabelTable[4]) and the single controls of the right panel, the front panel, the
// transient-response group and the debug page. The window fills them while it builds itself
// and empties them when it goes; without a window they stay empty and the monitor keeps the
// program state alone, writing no control.

#include "core/IndexedArray.h"

class TAutoSizeLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

// The manual-loading page, load channels 1..11.
inline IndexedArray<QLineEdit*, 1, 11> LoadEditTable{};         // "PSUC" n "Edit"
inline IndexedArray<QSlider*, 1, 11> LoadBarTable{};            // "PSUC" n "Bar"
inline IndexedArray<QLabel*, 1, 11> CurrentLabelTable{};        // "C" n "Sensor"
inline IndexedArray<QLabel*, 1, 11> VoltageLabelTable{};        // "V" n "Sensor"
inline IndexedArray<QLabel*, 1, 11> PowerLabelTable{};          // "P" n "Sensor"
inline IndexedArray<QLabel*, 1, 11> EstPowerLabelTable{};       // "EstPower" n
inline IndexedArray<QLabel*, 1, 11> NoiseLevelLabelTable{};     // "NL" n "Sensor"
inline IndexedArray<QLabel*, 1, 11> NoiseFreqLabelTable{};      // "NF" n "Sensor"
inline IndexedArray<QLabel*, 1, 11> PassLabelTable{};           // "CP" n "Status"

// The front panel, channels 1..12.
inline IndexedArray<QLabel*, 1, 12> FrontVoltageLabelTable{};     // "FPV" n "Sensor"
inline IndexedArray<QLabel*, 1, 12> FrontCurrentLabelTable{};     // "FPC" n "Sensor"
inline IndexedArray<QLabel*, 1, 12> FrontNoiseLevelLabelTable{};  // "FPNL" n "Sensor"
inline IndexedArray<QLabel*, 1, 12> FrontNoiseFreqLabelTable{};   // "FPNF" n "Sensor"
inline IndexedArray<TAutoSizeLabel*, 1, 12> FrontDeviationLabelTable{};  // "FPVD" n "Sensor"
inline IndexedArray<QLabel*, 1, 12> FrontPassLabelTable{};        // "FPCP" n "Status"

struct TMonitorControls {
    // The stand group of the right panel and the polling timer.
    QPushButton* ConnectButton = nullptr;
    QPushButton* DisconnectButton = nullptr;
    QLabel* ConnectInfoLabel = nullptr;
    QLabel* ErrorLabel = nullptr;
    QTimer* PollTimer = nullptr;
    // The power supply group and its on-time clock.
    QLabel* PsuStatusLabel = nullptr;
    QLabel* PwrOnLabel = nullptr;
    QLabel* PwrOffLabel = nullptr;
    QLabel* OnTimeLabel = nullptr;
    QTimer* OnTimeTimer = nullptr;
    // The output power summary: low voltage, high voltage, total, efficiency.
    IndexedArray<QLabel*, 1, 4> PowerSummaryLabels{};
    // The front panel's status line, hardware report and auxiliary readings (-12V, 5Vstb).
    QLabel* FrontPanelErrorPanel = nullptr;
    QLabel* HwInfoMfg = nullptr;
    QLabel* HwInfoBoardId = nullptr;
    QLabel* HwInfoFirmware = nullptr;
    QLabel* HwInfoCalibrated = nullptr;
    QLabel* HwInfoModelId = nullptr;
    QLabel* Minus12Label = nullptr;
    QLabel* StandbyAuxLabel = nullptr;
    // The transient-response group.
    QComboBox* ChannelList = nullptr;
    QLineEdit* TransientCurrentEdit = nullptr;
    QLineEdit* TransientIntervalEdit = nullptr;
    QCheckBox* TransientEnable = nullptr;
    // The debug page's fields: the text to take as received, and the text to send.
    QLineEdit* DebugReceiveEdit = nullptr;
    QLineEdit* DebugSendEdit = nullptr;
};

inline TMonitorControls MonitorControls;
