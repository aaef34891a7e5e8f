#pragma once
// What the graphs write on the main window and the few acts of the window they ask for, in
// one record that the window fills while it is built. Without a window (tarvik-report, the
// PDF report, a test or a runner with no window) the record stays empty: the painters then
// draw into bitmaps of their own (GraphBitmap) at the size the window would give them, and
// every write to a control is skipped.

#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

#include "core/Controls.h"
#include "core/IndexedArray.h"
#include "graphs/GraphState.h"

struct TFileDialog;

// The graph pages of the main window; Other is any page that shows no graph.
enum class TGraphPage { Other, CrossLoad, Efficiency, Noise, Standby };

// The values of the front panel's auto-testing fields the painters and readouts scale by, as
// the fields hold them (text, possibly empty or not a number): Field[1] "MP, +3.3 and +5, W:",
// Field[2] "MP, +12, W:", Field[3] "Total max. power, W:", Field[4] "12V rails:",
// Field[7] "+5Vstb max. power, W:".
struct TFrontPanelValues {
    IndexedArray<QString, 1, 7> Field{};
};

// The sizes of the window that the graph pages grow around a plot.
struct TGraphWindowSizes {
    QSize Window;            // the window's outer size
    int RightPanelWidth;     // the right-hand panel beside the page control
    int BottomPanelHeight;   // the readout panel under the graph
};

// The readout labels of the four graph pages; a null entry is a label the window does not have.
struct TGraphReadoutLabels {
    TTextControl* CrossLoadVoltage = nullptr;  // "Voltage, V: " under the cross-load maps
    TTextControl* CrossLoadCurrent = nullptr;
    TTextControl* CrossLoadDelta = nullptr;
    TTextControl* PowerFactor = nullptr;       // "PFC: "
    TTextControl* Efficiency = nullptr;        // "Efficiency, %: "
    TTextControl* Fan1 = nullptr;              // "FAN 1, RPM: "
    TTextControl* Fan2 = nullptr;
    TTextControl* Temperature = nullptr;       // "Temp, °C: "
    TTextControl* Noise = nullptr;             // "Noise, mV: "
    TTextControl* StandbyVoltage = nullptr;    // under the +5Vstb graph
    TTextControl* StandbyCurrent = nullptr;
    TTextControl* StandbyDelta = nullptr;
};

struct TGraphControls {
    // The window the record belongs to; the record counts as empty once it is gone.
    QPointer<QObject> Window;
    // The readout labels of the four graph pages.
    TGraphReadoutLabels Readouts;
    // The bitmap save dialog of "Save Image" (its filter and the last name chosen).
    TFileDialog* ImageSaveDialog = nullptr;

    // The page on show and the number (tag) of the sub-page on show of a graph page, 0 when
    // it shows none.
    std::function<TGraphPage()> ShownPage;
    std::function<int(TGraphPage)> ShownSheet;
    // The window's size and its two panels now.
    std::function<TGraphWindowSizes()> WindowSizes;
    // Gives the window this outer size (the window keeps itself on its screen).
    std::function<void(int width, int height)> SizeWindowTo;
    // Repaints the whole window at once, before a painter starts on a new bitmap.
    std::function<void()> RepaintNow;
    // The front panel's auto-testing fields as they stand.
    std::function<TFrontPanelValues()> FrontPanel;
};

// The window's record; empty (no window) until the window fills it, and again after it.
inline TGraphControls GraphControls;

// The 26 graph images, "Image" n, filled with the record; the number selects the graph.
inline IndexedArray<TImageControl*, 1, GraphCount> GraphImages{};

// The largest window the graph pages grow to, either way.
constexpr int MaxGraphWindowSize = 5000;

// The window as designed, for painting without one: the page control 918 x 636 beside a
// right-hand panel 165 wide, an 80 px readout panel under the graph, and the window's menu
// and status bars above and below the page control.
constexpr int DesignPageWidth = 918;
constexpr int DesignPageHeight = 636;
constexpr int DesignRightPanelWidth = 165;
constexpr int DesignBottomPanelHeight = 80;

// True while the graphs have a window to paint on (the record is filled).
bool GraphWindowPresent();

// The front panel's values the painters read now: those of the window's fields, those given
// to an offscreen paint (TOffscreenGraphs), or without either every field empty.
TFrontPanelValues FrontPanelValues();
