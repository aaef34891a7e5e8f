/*
 * Fills the global GraphControls record with this window's readout labels, image save dialog and
 * callbacks that tell the graphs which page and sheet are on show, the window's sizes and the
 * front-panel fields, and that let them resize and repaint the window. It then points the run
 * hooks and the settings' repaint hook at the graph painters. Every callback captures the window's
 * raw pointer, so a destroyed-handler clears the record and the hooks before anything could call
 * into a window that is gone.
 */
#include "ui/WireGraphs.h"

#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>

#include "autotests/RunGraphHooks.h"
#include "config/GraphRepaintHook.h"
#include "graphs/CurveGraphs.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphPages.h"
#include "ui/ControlHandles.h"
#include "ui/GraphPageHandlers.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

// Checked at compile time: the graphs may ask for a window as large as the form allows, and no
// larger.
static_assert(TMForm::MaxWindowSize == MaxGraphWindowSize, "the graphs grow the window as far as it goes");

void WireGraphs(TMForm& form)
{
    TGraphControls controls;
    controls.Window = &form;
    controls.Readouts = TGraphReadoutLabels{
        TextHandle(form.Graph_KHX_VLabel),  TextHandle(form.Graph_KHX_CLabel),  TextHandle(form.Graph_KHX_DLabel),
        TextHandle(form.Graph_PFC_PLabel),  TextHandle(form.Graph_PFC_ELabel),  TextHandle(form.Graph_FAN_F1Label),
        TextHandle(form.Graph_FAN_F2Label), TextHandle(form.Graph_FAN_TLabel),  TextHandle(form.Graph_Noise_NLabel),
        TextHandle(form.STS_VLabel),        TextHandle(form.STS_CLabel),        TextHandle(form.STS_DLabel)};
    controls.ImageSaveDialog = &form.ISD;

    TMForm* window = &form;
    // Compares the page on show with the four graph tabs; any other tab, the Debug tab included,
    // gives Other.
    controls.ShownPage = [window] {
        const QWidget* page = window->PC->currentWidget();
        if (page == window->TabKHX)
            return TGraphPage::CrossLoad;
        if (page == window->TabEfficiency)
            return TGraphPage::Efficiency;
        if (page == window->TabNoise)
            return TGraphPage::Noise;
        if (page == window->Tab5VStb)
            return TGraphPage::Standby;
        return TGraphPage::Other;
    };
    controls.ShownSheet = [window](TGraphPage page) {
        // Each graph page has its own tab widget of sheets; the answer is the Tag of its current
        // sheet, or 0 for Other or for a page with no current sheet.
        const QTabWidget* pages = page == TGraphPage::CrossLoad    ? window->KHX_GPC
                                  : page == TGraphPage::Efficiency ? window->Eff_GPC
                                  : page == TGraphPage::Noise      ? window->Noise_GPC
                                  : page == TGraphPage::Standby    ? window->STS_GPC
                                                                   : nullptr;
        const QWidget* shown = pages ? pages->currentWidget() : nullptr;
        return shown ? Tag(shown) : 0;
    };
    controls.WindowSizes = [window] {
        return TGraphWindowSizes{window->size(), window->RPanel->width(), window->BPanel->height()};
    };
    controls.SizeWindowTo = [window](int width, int height) { window->ResizeWindow(width, height); };
    controls.RepaintNow = [window] { window->repaint(); };
    controls.FrontPanel = [window] {
        TFrontPanelValues values;
        // Only fields 1 to 7 are copied; Field[0] keeps its default.
        for (int f = 1; f <= 7; ++f)
            values.Field[f] = window->ATEdit[f]->text();
        return values;
    };
    GraphControls = controls;

    RunGraphHooks.RepaintShownGraph = RepaintShownGraph;
    RunGraphHooks.PaintEfficiencyGraph = PaintEfficiencyGraph;
    RunGraphHooks.PaintFanGraph = PaintFanGraph;
    RunGraphHooks.RepaintGraphsClick = bRepaintGraphsClick;
    RepaintShownGraphHook = RepaintShownGraph;

    // Once this window is gone the graphs have none: the record and the hooks are emptied
    // (unless a newer window has taken them already).
    QObject::connect(&form, &QObject::destroyed, [window] {
        // A null Window means this window's own pointer was already cleared by its destruction;
        // only a record that another live window has taken is left alone.
        if (!GraphControls.Window.isNull() && GraphControls.Window.data() != window)
            return;
        GraphControls = TGraphControls();
        RunGraphHooks = TRunGraphHooks();
        RepaintShownGraphHook = nullptr;
    });
}
