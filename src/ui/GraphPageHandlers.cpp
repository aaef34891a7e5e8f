/*
 * Routes the graph pages' tab changes, button clicks and image mouse moves to free handlers, each
 * call wrapped in GuardEvent. A change of main page either resizes the window to its design size
 * (front panel, testing and debug pages) or repaints the graph on show. The save buttons pass the
 * tag of the sub-page on show, and each image's mouse moves go to the readout handler that its
 * number selects.
 */
#include "ui/GraphPageHandlers.h"

#include <QPushButton>
#include <QTabWidget>

#include "autotests/ResultStore.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"
#include "graphs/GraphPages.h"
#include "graphs/GraphReadouts.h"
#include "graphs/GraphState.h"
#include "ui/GraphImage.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {

// The page indices of PC off the graph pages.
constexpr int FrontPanelPage = 0;
constexpr int TestingPage = 1;
constexpr int DebugPage = 6;

// The tag of the shown sub-page of a sub-page control (0 when it shows none).
int ShownTag(const QTabWidget* pages)
{
    const QWidget* shown = pages->currentWidget();
    return shown ? Tag(shown) : 0;
}

} // namespace

void PCChange()
{
    const int index = MForm->PC->currentIndex();
    // Every other page is a graph page; an index of -1, when PC shows no page, does nothing.
    if (index == FrontPanelPage || index == TestingPage || index == DebugPage)
        MForm->ResizeWindow(DesignWidth, DesignHeight);
    else if (index >= 0)
        RepaintShownGraph(false);
}

void KHX_GPCChange() { RepaintShownGraph(false); }
void Eff_GPCChange() { RepaintShownGraph(false); }
void Noise_GPCChange() { RepaintShownGraph(false); }
void STS_GPCChange() { RepaintShownGraph(false); }

void bRepaintGraphsClick() { RepaintShownGraph(false); }

void bRandomGraphClick()
{
    // Random results are filled first, then the graph on show is repainted through the same path
    // as the Repaint button.
    FillRandomResults();
    bRepaintGraphsClick();
}

void bClearGraphsClick() { ClearAllGraphs(); }

void bSaveImageClick() { SaveGraphImage(ShownTag(MForm->KHX_GPC)); }
void AdvGlowButton4Click() { SaveGraphImage(ShownTag(MForm->Eff_GPC)); }
void AdvGlowButton7Click() { SaveGraphImage(ShownTag(MForm->Noise_GPC)); }
void AdvGlowButton2Click() { SaveGraphImage(ShownTag(MForm->STS_GPC)); }

void ConnectGraphPages(TMForm& form)
{
    const auto onChange = [&form](QTabWidget* pages, void (*handler)()) {
        // The form is the connection's context, so the connection ends when the form is destroyed;
        // the lambda keeps only the handler pointer.
        QObject::connect(pages, &QTabWidget::currentChanged, &form, [handler] { GuardEvent(handler); });
    };
    onChange(form.PC, PCChange);
    onChange(form.KHX_GPC, KHX_GPCChange);
    onChange(form.Eff_GPC, Eff_GPCChange);
    onChange(form.Noise_GPC, Noise_GPCChange);
    onChange(form.STS_GPC, STS_GPCChange);

    const auto onClick = [&form](QPushButton* button, void (*handler)()) {
        QObject::connect(button, &QPushButton::clicked, &form, [handler] { GuardEvent(handler); });
    };
    onClick(form.bRandomGraph, bRandomGraphClick);
    onClick(form.bRepaintGraphs, bRepaintGraphsClick);
    onClick(form.bClearGraphs, bClearGraphsClick);
    onClick(form.bSaveImage, bSaveImageClick);
    onClick(form.AdvGlowButton4, AdvGlowButton4Click);
    onClick(form.AdvGlowButton7, AdvGlowButton7Click);
    onClick(form.AdvGlowButton2, AdvGlowButton2Click);

    for (int n = 1; n <= GraphCount; ++n) {
        // Image1MouseMove is the default; the efficiency, fan and standby images and the noise
        // range each get their own readout.
        void (*handler)(const TImageControl*, int, int) = Image1MouseMove;
        if (n == EfficiencyImage)
            handler = Image12MouseMove;
        else if (n == FanImage)
            handler = Image13MouseMove;
        else if (n >= FirstNoiseImage && n <= LastNoiseImage)
            handler = Image14MouseMove;
        else if (n == StandbyImage)
            handler = Image26MouseMove;
        // Image[1] to Image[GraphCount] must already exist when this runs.
        QObject::connect(form.Image[n], &GraphImage::MouseMoved, &form, [handler](GraphImage* image, int x, int y) {
            GuardEvent([&] { handler(image, x, y); });
        });
    }
}
