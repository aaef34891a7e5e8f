#pragma once
// The window's side of the link, the monitor, the stand runs and the configuration: the port
// handed to the link, the records of the controls those folders write
// (link/LinkControls.h, monitor/MonitorControls.h, autotests/StandRunControls.h,
// config/ConfigControls.h) and the frame handlers of the monitor and the runs.

class QPushButton;
class TMForm;

// Fills the records from `form` and registers the frame handlers; the records are emptied
// again when `form` goes. Run once while the window is created, before start-up reads the
// settings.
void WireStandControls(TMForm& form);

// A run's buttons: Start enabled and Stop disabled while idle, the other way round while the
// stand runs it.
void ShowRunState(QPushButton* start, QPushButton* stop, bool running);

// Connects the bars, the setpoint fields, the "Set" buttons and the four "SET ALL" buttons of
// the main window to the manual-loading handlers.
void ConnectManualLoading();
