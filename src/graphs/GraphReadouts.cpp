/*
 * Maps a pointer position on a graph image back to a grid row and column and fills the page's
 * readout labels from the result store. Each handler checks the image number where it needs to,
 * then asks PointOnGraph, which refuses unpainted graphs through GraphDrawnFlags and otherwise
 * passes the family's geometry record and the dot size to ReadoutPoint. Without a point the labels
 * fall back to their bare prefixes. Result-store lookups run inside try blocks whose catch shows
 * the row and column in a message box. A deviation label is written only after a voltage was read.
 */
#include "graphs/GraphReadouts.h"

#include <algorithm>
#include <cmath>

#include "autotests/ResultStore.h"
#include "core/Controls.h"
#include "core/Conversions.h"
#include "core/Definitions.h"
#include "core/Dialogs.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphFrame.h"
#include "graphs/LoadMaps.h"

namespace {
const QString VoltagePrefix = QStringLiteral("Voltage, V: ");
const QString CurrentPrefix = QStringLiteral("Current, A: ");
const QString DeltaPrefix = QStringLiteral("Delta V, %: ");
const QString PowerFactorPrefix = QStringLiteral("PFC: ");
const QString EfficiencyPrefix = QStringLiteral("Efficiency, %: ");
const QString Fan1Prefix = QStringLiteral("FAN 1, RPM: ");
const QString Fan2Prefix = QStringLiteral("FAN 2, RPM: ");
const QString TemperaturePrefix = QStringLiteral("Temp, °C: ");
const QString NoisePrefix = QStringLiteral("Noise, mV: ");

// With eight rails starting at channel 4, the +12V rails are cross-load channels 4 through 11.
constexpr int FirstTwelveVoltChannel = 4;
constexpr int TwelveVoltRails = 8;
constexpr double StandbyNominal = 5;

// A value that is not a finite number (a damaged result file) is no measurement: the
// readout shows its caption alone.
QString ReadoutNumber(double x, int decimals) { return std::isfinite(x) ? FormatFixed(x, 7, decimals) : QString(); }

void ShowPointFailure(const TGridPoint& point)
{
    // The message shows the row after "i:=" and the column after "j=", e.g. "i:=12 j=150".
    ShowMessage(QStringLiteral("i:=%1 j=%2").arg(point.Row).arg(point.Column));
}

// The grid point under the pointer on image n, or nothing (then the labels show their
// prefixes) when the graph has not been painted or the pointer is outside its plot.
std::optional<TGridPoint> PointOnGraph(int n, int x, int y, int left, int rows, const TGraphGeometry& geometry)
{
    if (!GraphDrawnFlags[n])
        return std::nullopt;
    // DotWidthPx and DotHeightPx never return 0, so the divisions in ReadoutPoint always have a
    // nonzero divisor.
    return ReadoutPoint(x, y, left, rows, geometry, DotWidthPx(), DotHeightPx());
}

// A readout label's text; a label the window did not give is skipped.
void ShowReadout(TTextControl* label, const QString& text)
{
    if (label)
        label->SetText(text);
}

void SetPrefixes(std::initializer_list<std::pair<TTextControl*, const QString*>> labels)
{
    for (const auto& [label, prefix] : labels)
        ShowReadout(label, *prefix);
}

} // namespace

std::optional<TGridPoint> ReadoutPoint(int x, int y, int left, int rows, const TGraphGeometry& geometry,
                                       int dotWidth, int dotHeight)
{
    // All four bounds are inclusive: the axis row, PlotTop and PlotRight themselves still pass
    // this test.
    if (x < left || y < PlotTop || y > geometry.AxisY || x > geometry.PlotRight)
        return std::nullopt;
    // The distance above the axis is counted in dot heights and rounded by RoundUp. For example,
    // AxisY 680, dot height 10 and y 675 give 0.5, while a pixel on the axis itself gives 0.
    const int row = RoundUp(static_cast<double>(geometry.AxisY - y) / dotHeight);
    const int column = RoundUp(static_cast<double>(x - left) / dotWidth);
    // The pixel test alone lets through the axis pixel, the gap between the top grid row and
    // PlotTop, and a column past 200, so the grid bounds are checked again here.
    if (row <= 0 || row > rows || column <= 0 || column > PlotColumns)
        return std::nullopt;
    return TGridPoint{row, column};
}

void Image1MouseMove(const TImageControl* image, int x, int y)
{
    const int n = image->Number();
    // Only the per-channel cross-load images and the summary image are served here.
    if (n < 1 || (n > LoadChannelCount && n != SummaryImage))
        return;
    const TGraphReadoutLabels& labels = GraphControls.Readouts;
    const std::optional<TGridPoint> point = PointOnGraph(n, x, y, DefaultLeft, MapRows, GraphGeometry.LoadMap);
    if (!point) {
        SetPrefixes({{labels.CrossLoadVoltage, &VoltagePrefix},
                     {labels.CrossLoadCurrent, &CurrentPrefix},
                     {labels.CrossLoadDelta, &DeltaPrefix}});
        return;
    }
    const int r = point->Row;
    const int c = point->Column;
    double voltage = 0;
    double nominal = 0;
    bool voltageRead = false;
    try {
        double current = 0;
        if (n == SummaryImage) {
            // A rail count that is not a number throws into the catch below, which shows the
            // point's message while voltageRead stays false.
            const int rails = StrToInt(FrontPanelValues().Field[4]);
            if (rails == 0) {
                ShowMessage(QStringLiteral("12V Rails = 0"));
                // Returning here leaves all three labels showing what they showed before.
                return;
            }
            voltage = SummaryVoltage(r, c, rails);
            // At most eight rails are summed, from channel 4 upwards: 3 rails add channels 4, 5
            // and 6, and 12 rails are capped to channels 4 through 11. SummaryVoltage receives the
            // uncapped count.
            const int present = std::min(rails, TwelveVoltRails);
            for (int k = FirstTwelveVoltChannel; k < FirstTwelveVoltChannel + present; ++k)
                current += ResultStore.CrossLoadGrid[k][r][c].current;
            nominal = NominalVoltage[LoadChannelCount];
        } else {
            const CrossLoadPoint& at = ResultStore.CrossLoadGrid[n][r][c];
            voltage = at.voltage;
            current = at.current;
            nominal = NominalVoltage[n];
        }
        // Set only once both values were fetched without throwing, and before any label is
        // written.
        voltageRead = true;
        ShowReadout(labels.CrossLoadVoltage, VoltagePrefix + ReadoutNumber(voltage, 3));
        ShowReadout(labels.CrossLoadCurrent, CurrentPrefix + ReadoutNumber(current, 3));
    } catch (...) {
        ShowPointFailure(*point);
    }
    // Without a voltage (the rail count was not a number) the deviation keeps what it showed.
    if (voltageRead)
        ShowReadout(labels.CrossLoadDelta, DeltaPrefix + ReadoutNumber(VoltageDeviation(voltage, nominal), 3));
}

void Image12MouseMove(const TImageControl* image, int x, int y)
{
    const TGraphReadoutLabels& labels = GraphControls.Readouts;
    const std::optional<TGridPoint> point =
        PointOnGraph(image->Number(), x, y, DefaultLeft, CurveRows, GraphGeometry.Efficiency);
    if (!point) {
        SetPrefixes({{labels.PowerFactor, &PowerFactorPrefix}, {labels.Efficiency, &EfficiencyPrefix}});
        return;
    }
    try {
        // Grid column c is load step c - 1 of the zero-based run. The power factor is stored times
        // 100, so 95 shows as 0.95.
        const EfficiencyPoint& at = ResultStore.EfficiencyRun.ratios[point->Column - 1];
        ShowReadout(labels.PowerFactor, PowerFactorPrefix + ReadoutNumber(at.powerFactor / 100.0, 2));
        ShowReadout(labels.Efficiency, EfficiencyPrefix + QString::number(at.efficiency));
    } catch (...) {
        ShowPointFailure(*point);
    }
}

void Image13MouseMove(const TImageControl* image, int x, int y)
{
    const TGraphReadoutLabels& labels = GraphControls.Readouts;
    const std::optional<TGridPoint> point = PointOnGraph(image->Number(), x, y, FanLeft, CurveRows, GraphGeometry.Fan);
    if (!point) {
        SetPrefixes({{labels.Fan1, &Fan1Prefix},
                     {labels.Fan2, &Fan2Prefix},
                     {labels.Temperature, &TemperaturePrefix}});
        return;
    }
    try {
        // Indexed by column like the efficiency run, step c - 1 for grid column c.
        const ThermalPoint& at = ResultStore.EfficiencyRun.thermal[point->Column - 1];
        ShowReadout(labels.Fan1, Fan1Prefix + QString::number(at.fan1Speed));
        ShowReadout(labels.Fan2, Fan2Prefix + QString::number(at.fan2Speed));
        ShowReadout(labels.Temperature, TemperaturePrefix + ReadoutNumber(at.temperature, 2));
    } catch (...) {
        ShowPointFailure(*point);
    }
}

void Image14MouseMove(const TImageControl* image, int x, int y)
{
    const int n = image->Number();
    if (n < FirstNoiseImage || n > GraphCount)
        return;
    const TGraphReadoutLabels& labels = GraphControls.Readouts;
    const std::optional<TGridPoint> point = PointOnGraph(n, x, y, DefaultLeft, MapRows, GraphGeometry.NoiseMap);
    if (!point) {
        SetPrefixes({{labels.Noise, &NoisePrefix}});
        return;
    }
    try {
        // Images 14 through 24 hold channels 1 through 11, so image 14 reads channel 1.
        const uint16_t noise = ResultStore.NoiseGrid[n - (FirstNoiseImage - 1)][point->Row][point->Column];
        ShowReadout(labels.Noise, NoisePrefix + QString::number(noise));
    } catch (...) {
        ShowPointFailure(*point);
    }
}

void Image26MouseMove(const TImageControl* image, int x, int y)
{
    // Only the +5Vstb image is served; the image number passed on is the constant itself.
    if (image->Number() != StandbyImage)
        return;
    const TGraphReadoutLabels& labels = GraphControls.Readouts;
    const std::optional<TGridPoint> point =
        PointOnGraph(StandbyImage, x, y, DefaultLeft, CurveRows, GraphGeometry.Standby);
    if (!point) {
        SetPrefixes({{labels.StandbyVoltage, &VoltagePrefix}, {labels.StandbyCurrent, &CurrentPrefix}, {labels.StandbyDelta, &DeltaPrefix}});
        return;
    }
    double voltage = 0;
    bool voltageRead = false;
    try {
        // Grid column c reads standby step c - 1.
        const StandbyPoint& at = ResultStore.StandbyRun[point->Column - 1];
        voltage = at.voltage;
        voltageRead = true;
        ShowReadout(labels.StandbyVoltage, VoltagePrefix + ReadoutNumber(voltage, 3));
        ShowReadout(labels.StandbyCurrent, CurrentPrefix + ReadoutNumber(at.current, 3));
    } catch (...) {
        ShowPointFailure(*point);
    }
    if (voltageRead)
        ShowReadout(labels.StandbyDelta, DeltaPrefix + ReadoutNumber(VoltageDeviation(voltage, StandbyNominal), 3));
}
