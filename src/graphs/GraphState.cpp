/*
 * Supplies the dot size, with 0 read as 1, and resets the painted flags, the geometry records and
 * the offscreen surface together.
 */
#include "graphs/GraphState.h"

#include "config/AppSettings.h"
#include "graphs/OffscreenGraphs.h"

int DotWidthPx() { return AppSettings.DotWidth == 0 ? 1 : AppSettings.DotWidth; }

int DotHeightPx() { return AppSettings.DotHeight == 0 ? 1 : AppSettings.DotHeight; }

void ResetGraphState()
{
    GraphDrawnFlags = {};
    GraphGeometry = {};
    OffscreenSurface = {};
}
