/*
 * Paints the eleven cross-load maps, the +12V summary map and the noise maps. Every painter keeps
 * the same order: StartMap stores the geometry and sizes the window and image, the front-panel
 * powers are read, the bitmap and canvas are prepared, then the frame, the cells, the legend and
 * the title are drawn. The painted flag is set only as the last step, so a paint that throws
 * partway leaves its flag as it was. Each cell takes a colour number from the result store, or the
 * background colour where nothing was measured. SummaryVoltage averages the +12V rails and is also
 * used by the readouts.
 */
#include "graphs/LoadMaps.h"

#include <QImage>
#include <cmath>

#include "autotests/ResultStore.h"
#include "config/AppSettings.h"
#include "core/Conversions.h"
#include "core/Definitions.h"
#include "core/Dialogs.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphFrame.h"

namespace {
// 0 is no measurement, and so is a value that is not a finite number (a damaged result file).
bool IsMeasured(double v) { return v != 0 && std::isfinite(v); }

constexpr int FirstTwelveVoltChannel = 4;
constexpr int LastTwelveVoltChannel = 11;
constexpr double SummaryVoltageFloor = 2.0;  // V; a rail at or below it adds nothing

// Stores the load-map geometry of the current dot size in `record` and sizes the window and
// image n for it.
TGraphGeometry StartMap(TGraphGeometry& record, int imageNumber)
{
    // The shared record is written before FitWindowToGraph runs the event loop, so readouts
    // handled during that wait already use the new geometry.
    record = PlotGeometry(MapRows, DefaultLeft);
    FitWindowToGraph(record.PlotRight, record.AxisY, imageNumber);
    return record;
}
} // namespace

double SummaryVoltage(int row, int column, int rails)
{
    double sum = 0;
    for (int n = FirstTwelveVoltChannel; n <= LastTwelveVoltChannel; ++n) {
        const float v = ResultStore.CrossLoadGrid[n][row][column].voltage;
        // Example: rails 2, channels 4 and 5 at 12.1 V and 11.9 V, the rest 0, gives 24.0 / 2 =
        // 12.0. A rail at 1.5 V adds nothing, but the divisor stays `rails`.
        if (IsMeasured(v) && v > SummaryVoltageFloor)
            sum += v;
    }
    // `rails` must be nonzero; both callers stop on 0 before calling.
    return sum / rails;
}

void PaintCrossLoadMap(int channel)
{
    const TGraphGeometry geometry = StartMap(GraphGeometry.LoadMap, channel);
    const TLoadMapPowers powers = ReadLoadMapPowers();

    TCanvas canvas(PrepareBitmap(channel), GraphImageControl(channel));
    PrepareCanvas(canvas, false);
    DrawLoadMapFrame(canvas, geometry, powers);
    const double nominal = NominalVoltage[channel];
    const LoadMapChannel<CrossLoadPoint>& grid = ResultStore.CrossLoadGrid[channel];
    DrawMapCells(canvas, geometry, AppSettings.DotShape, [&](int r, int c) {
        const float v = grid[r][c].voltage;
        return IsMeasured(v) ? DeviationColorIndex(VoltageDeviation(v, nominal)) : BackgroundColor;
    });
    DrawDeviationLegend(canvas, geometry.PlotRight);
    DrawMapTitle(canvas, geometry, LoadChannelNames[channel]);
    // Set only after every drawing step has completed.
    GraphDrawnFlags[channel] = true;
}

void PaintSummaryMap()
{
    // Checked before anything is sized or drawn, so a count of 0 leaves the summary image exactly
    // as it was.
    const int rails = StrToInt(FrontPanelValues().Field[4]);
    if (rails == 0) {
        ShowMessage(QStringLiteral("12V Rails = 0"));
        return;
    }
    const TGraphGeometry geometry = StartMap(GraphGeometry.LoadMap, SummaryImage);
    const TLoadMapPowers powers = ReadLoadMapPowers();

    TCanvas canvas(PrepareBitmap(SummaryImage), GraphImageControl(SummaryImage));
    PrepareCanvas(canvas, false);
    DrawLoadMapFrame(canvas, geometry, powers);
    const double nominal = NominalVoltage[LastTwelveVoltChannel];
    DrawMapCells(canvas, geometry, AppSettings.DotShape, [&](int r, int c) {
        const double a = SummaryVoltage(r, c, rails);
        // An average of 0 means no rail at this cell added a voltage, so the cell stays in the
        // background colour.
        return a != 0 ? DeviationColorIndex(VoltageDeviation(a, nominal)) : BackgroundColor;
    });
    DrawDeviationLegend(canvas, geometry.PlotRight);
    DrawMapTitle(canvas, geometry, QStringLiteral("+12V Summary"));
    GraphDrawnFlags[SummaryImage] = true;
}

void PaintNoiseMap(int imageNumber)
{
    // Image 14 maps to channel 1 and image 24 to channel 11.
    const int channel = imageNumber - (FirstNoiseImage - 1);
    const TGraphGeometry geometry = StartMap(GraphGeometry.NoiseMap, imageNumber);
    const TLoadMapPowers powers = ReadLoadMapPowers();

    TCanvas canvas(PrepareBitmap(imageNumber), GraphImageControl(imageNumber));
    PrepareCanvas(canvas, false);
    DrawLoadMapFrame(canvas, geometry, powers);
    const LoadMapChannel<uint16_t>& grid = ResultStore.NoiseGrid[channel];
    DrawMapCells(canvas, geometry, AppSettings.DotShape, [&](int r, int c) {
        const uint16_t u = grid[r][c];
        // A noise value of 0 counts as not measured and is drawn in the background colour.
        return u != 0 ? NoiseColorIndex(u) : BackgroundColor;
    });
    DrawNoiseLegend(canvas, geometry.PlotRight);
    DrawMapTitle(canvas, geometry, LoadChannelNames[channel] + QStringLiteral(" Noise"));
    GraphDrawnFlags[imageNumber] = true;
}
