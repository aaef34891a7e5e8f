#pragma once
// Painting the graphs with no window on show: the bitmaps the painters draw into when the
// window is not theirs to draw on, at the size the designed window would give each image.

#include <QImage>
#include <QSize>

#include "core/IndexedArray.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphState.h"

// The painters' own surface: used whenever there is no window, and by every paint while an
// offscreen paint (TOffscreenGraphs) is under way.
struct TOffscreenSurface {
    bool Active = false;  // an offscreen paint is under way
    TFrontPanelValues Values;
    IndexedArray<QImage, 1, GraphCount> Bitmaps{};
    IndexedArray<QSize, 1, GraphCount> ImageSizes{};  // empty: not sized yet
    QSize Window;  // the designed window grown for the last plot
};
inline TOffscreenSurface OffscreenSurface;

// The size image n takes on the designed window grown for a plot: the page area less 4 px
// across, less the readout panel and 4 px down, where the page area holds the plot with its
// margins (100 px right of it, 110 px below its axis) and the readout panel, but is never
// smaller than the designed page control (918 x 636).
QSize DesignedImageSize(int plotRight, int axisY);

// While an object lives, every painter draws into bitmaps of its own and scales by the values
// given here instead of the window's fields; the window is neither resized, repainted nor
// waited for. At its end the painted flags, the plot geometry and the painters' own bitmaps
// are as they were before, so the window's readouts and repaints go on from what it shows.
class TOffscreenGraphs {
public:
    explicit TOffscreenGraphs(const TFrontPanelValues& values);
    ~TOffscreenGraphs();
    TOffscreenGraphs(const TOffscreenGraphs&) = delete;
    TOffscreenGraphs& operator=(const TOffscreenGraphs&) = delete;

    // The values the next paints scale by.
    void SetFrontPanel(const TFrontPanelValues& values);
    // The bitmap of graph n when its painter completed since this object began, else null.
    QImage Painted(int imageNumber) const;

private:
    IndexedArray<bool, 1, GraphCount> DrawnBefore;
    TGraphGeometryTable GeometryBefore;
    TOffscreenSurface SurfaceBefore;
};
