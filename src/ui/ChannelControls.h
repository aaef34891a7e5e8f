#pragma once
// Tables of the main window's per-channel controls, so the display code can address a label
// by channel number: entry n of each table is the control whose name is the pattern with n
// written in decimal ("C4Sensor" is CurrentLabelTable[4]). Built once at start-up.

#include "core/IndexedArray.h"
#include "graphs/GraphControls.h"
#include "monitor/MonitorControls.h"

class GraphImage;
class TAutoSizeLabel;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

// The load, reading and verdict tables of the manual-loading page and the front panel are the
// monitor's (monitor/MonitorControls.h); they are filled here with the rest, each entry a
// handle of its control (ui/ControlHandles.h).

// The 26 graph images, "Image" n, are the graphs' table GraphImages (graphs/GraphControls.h),
// filled here with the rest.

// The temperature labels, "T" n "Sensor".
inline IndexedArray<QLabel*, 1, 4> TemperatureLabelTable{};

// Fills every table from the controls of `window`, sets the tags, empties the deviation and
// verdict labels of the front panel (moving each deviation label to x = 65), hides the -12V
// panel's labels other than its voltage, and fills the transient-response channel selector.
void BuildChannelControls(QWidget& window);

// Empties every table (the window they pointed into is gone).
void ResetChannelControls();
