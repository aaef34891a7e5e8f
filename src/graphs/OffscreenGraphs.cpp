/*
 * Saves the painters' shared drawn flags, plot geometry and surface when a TOffscreenGraphs object
 * is made, and writes them back when it ends. In between, painters draw into the offscreen
 * surface. Painted hands out a bitmap only if that graph's flag was set after construction.
 * DesignedImageSize derives an image's size from the plot extent, capped by the largest window.
 */
#include "graphs/OffscreenGraphs.h"

#include <algorithm>

QSize DesignedImageSize(int plotRight, int axisY)
{
    const int pageWidth = std::max(plotRight + 100, DesignPageWidth);
    const int pageHeight = std::max(axisY + 110 + DesignBottomPanelHeight, DesignPageHeight);
    // The window stops growing at its largest size, and the image with it.
    const int width = std::min(pageWidth, MaxGraphWindowSize - DesignRightPanelWidth) - 4;
    // The cap applies to the whole window, so the bottom panel is subtracted only after clamping.
    const int height = std::min(pageHeight, MaxGraphWindowSize) - DesignBottomPanelHeight - 4;
    return QSize(width, height);
}

// The initializers copy the shared state before the body changes it, so the destructor can restore
// it.
TOffscreenGraphs::TOffscreenGraphs(const TFrontPanelValues& values)
    : DrawnBefore(GraphDrawnFlags),
      GeometryBefore(GraphGeometry),
      SurfaceBefore(OffscreenSurface)
{
    OffscreenSurface.Active = true;
    OffscreenSurface.Values = values;
    // Painted() tells what was painted here.
    GraphDrawnFlags = {};
}

TOffscreenGraphs::~TOffscreenGraphs()
{
    GraphDrawnFlags = DrawnBefore;
    GraphGeometry = GeometryBefore;
    OffscreenSurface = SurfaceBefore;
}

void TOffscreenGraphs::SetFrontPanel(const TFrontPanelValues& values) { OffscreenSurface.Values = values; }

QImage TOffscreenGraphs::Painted(int imageNumber) const
{
    // The constructor cleared the flags, so an image left by an earlier window paint is not
    // returned.
    if (!GraphDrawnFlags[imageNumber])
        return QImage();
    return OffscreenSurface.Bitmaps[imageNumber];
}
