/*
 * Supplies the arithmetic, sizing and frame drawing that the graph painters share. Every choice
 * between the main window and an offscreen paint depends on PaintingOnWindow: sizes, bitmaps,
 * image controls and front-panel values come either from the window record or from
 * OffscreenSurface. A graph is first fitted with FitWindowToGraph, which sets the image's size.
 * PrepareBitmap then gives the bitmap that size, and PrepareCanvas clears it, so sizing has to
 * come first. After that the Draw functions lay down axes, tick marks, scale labels, legends and
 * titles, all measured in dot widths and heights.
 */
#include "graphs/GraphFrame.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>

#include "core/AppSettings.h"
#include "core/Conversions.h"
#include "core/Definitions.h"
#include "core/ProgramState.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphControls.h"
#include "graphs/OffscreenGraphs.h"

namespace {
constexpr int AxisTopY = 60;  // the top end of the vertical axis
constexpr uint32_t Black = 0;
} // namespace

// --- arithmetic ---------------------------------------------------------------------------

TGraphGeometry PlotGeometry(int rows, int left)
{
    // The first value lies rows dot heights below PlotTop; the second lies PlotColumns dot widths
    // right of left.
    return TGraphGeometry{rows * DotHeightPx() + PlotTop, PlotColumns * DotWidthPx() + left};
}

QSize GraphWindowSize(int plotRight, int axisY, int rightPanelWidth, int bottomPanelHeight)
{
    // The window leaves 100 px right of the plot and 110 px under the axis, adds the panels and
    // window chrome, and never shrinks below the designed size. For example plotRight 4900 with a
    // 165 px panel gives 5165, which is cut to 5000.
    int w = plotRight + 100 + rightPanelWidth;
    if (w < DesignWidth)
        w = DesignWidth;
    int h = axisY + 110 + bottomPanelHeight + ChromeHeight;
    if (h < DesignHeight)
        h = DesignHeight;
    // The window cannot grow further; a larger plot is cut off at the image's edge.
    return QSize(std::min(w, MaxGraphWindowSize), std::min(h, MaxGraphWindowSize));
}

QPoint CellOrigin(int left, int axisY, int dotWidth, int dotHeight, int row, int column)
{
    // Columns count from 1, and the + 1 steps off the axis line itself. For example left 50, dot
    // width 4 and column 3 give x = 59. Row r lies r dot heights above the axis.
    return QPoint(left + (column - 1) * dotWidth + 1, axisY - row * dotHeight);
}

std::array<QPoint, 5> RhombusPoints(int x, int y, int width, int height)
{
    // The fifth point repeats the first so that the outline closes. The top and bottom corners sit
    // at the rounded middle of the width; for example width 6 puts them at x + 3.
    const int h = RoundHalfEven(width / 2.0);
    const int v = RoundHalfEven(height / 2.0);
    return {QPoint(x + h, y), QPoint(x + width, y + v), QPoint(x + h, y + height), QPoint(x, y + v),
            QPoint(x + h, y)};
}

// The product is taken in 64 bits so that large field values do not overflow. For example p1 = 300
// and i = 2 give 6000 / 60 = 100.
int LoadMapPowerLabel(int p1, int i) { return RoundRatioHalfEven(int64_t(p1) * i * 10, 60); }

TTwelveVoltLabel TwelveVoltLabel(int p2, int i)
{
    // w is p2 · i / 10. The watt label is the ampere label times 12, rounded down to match it: p2
    // = 500 and i = 1 give w = 50, then 4 A and 48 W.
    const uint16_t w = static_cast<uint16_t>(RoundRatioHalfEven(int64_t(p2) * i * 20, 200));
    const int a = w / 12;
    return TTwelveVoltLabel{a, a * 12};
}

// Gives i tenths of maxPower; for example 500 and i = 3 give 150.
int SweepPowerLabel(int maxPower, int i) { return RoundRatioHalfEven(int64_t(maxPower) * i * 20, 200); }

TAxisLabels LoadMapLabels(int p1, int p2)
{
    TAxisLabels labels;
    // There is one vertical label for every tenth row, where DrawAxisFrame draws its long ticks.
    // There are ten horizontal label pairs, placed by HorizontalLabelX at every twentieth column.
    for (int i = 1; i <= MapRows / 10; ++i)
        labels.Vertical << QString::number(LoadMapPowerLabel(p1, i));
    for (int i = 1; i <= 10; ++i) {
        const TTwelveVoltLabel label = TwelveVoltLabel(p2, i);
        labels.Row1 << QString::number(label.Amperes);
        labels.Row2 << QString::number(label.Watts);
    }
    return labels;
}

namespace {
void AddLoadPercentRows(TAxisLabels& labels, int maxPower)
{
    for (int i = 1; i <= 10; ++i) {
        labels.Row1 << QString::number(i * 10);
        labels.Row2 << QString::number(SweepPowerLabel(maxPower, i));
    }
}
} // namespace

TAxisLabels EfficiencyLabels(int p3)
{
    TAxisLabels labels;
    // The vertical scale runs 0.1, 0.2 … 1.0, one step per ten rows.
    for (int i = 1; i <= 10; ++i)
        labels.Vertical << FormatFixed(i * 0.1, 7, 2);
    AddLoadPercentRows(labels, p3);
    return labels;
}

TAxisLabels FanLabels(int p3)
{
    TAxisLabels labels;
    for (int i = 1; i <= 10; ++i) {
        // Two vertical scales: 600 to 6000 in steps of 600, and 10 to 100 in steps of 10.
        labels.Vertical << QString::number(i * 600);
        labels.Vertical2 << FormatFixed(i * 10, 7, 1);
    }
    AddLoadPercentRows(labels, p3);
    return labels;
}

TAxisLabels StandbyLabels(int p7)
{
    TAxisLabels labels;
    for (int i = 1; i <= 10; ++i) {
        // The vertical scale runs 4.6 to 5.5. Row1 is the sweep value divided by 5 and Row2 is the
        // value itself; for example p7 = 15 and i = 10 give 3.00 and 15.
        labels.Vertical << FormatFixed(4.5 + i * 0.1, 7, 2);
        const uint16_t w = static_cast<uint16_t>(SweepPowerLabel(p7, i));
        labels.Row1 << FormatFixed(w / 5.0, 7, 2);
        labels.Row2 << QString::number(w);
    }
    return labels;
}

int CurveY(int axisY, double top, double value)
{
    // A corrupt temperature (from a bad frame or data file) must not overflow the arithmetic;
    // the point is simply drawn far outside the image.
    const int64_t y = int64_t(axisY) - RoundHalfEven((axisY - PlotTop) / top * value);
    // A value equal to top lands on PlotTop and zero lands on the axis, with values in between
    // scaled linearly.
    return static_cast<int>(std::clamp<int64_t>(y, -1000000, 1000000));
}

QString TitleLine1()
{
    const TDutDescription& dut = AppSettings.DutDescription;
    return dut.Vendor + u' ' + QString::number(dut.Power) + u'W';
}

QString TitleLine2()
{
    const TDutDescription& dut = AppSettings.DutDescription;
    return dut.Model + u' ' + dut.Code;
}

// --- window and canvas --------------------------------------------------------------------

bool GraphWindowPresent() { return !GraphControls.Window.isNull(); }

// An active offscreen paint takes precedence even while a window exists, so a report can be
// painted with the window open.
bool PaintingOnWindow() { return GraphWindowPresent() && !OffscreenSurface.Active; }

TFrontPanelValues FrontPanelValues()
{
    // If the window gives no FrontPanel callback, the offscreen values are used instead.
    if (PaintingOnWindow() && GraphControls.FrontPanel)
        return GraphControls.FrontPanel();
    return OffscreenSurface.Values;
}

QImage& GraphBitmap(int imageNumber)
{
    if (PaintingOnWindow())
        return GraphImages[imageNumber]->Bitmap();
    return OffscreenSurface.Bitmaps[imageNumber];
}

TImageControl* GraphImageControl(int imageNumber) { return PaintingOnWindow() ? GraphImages[imageNumber] : nullptr; }

namespace {
// The size of image n now: the image's on the window, else as the last sizing left it (the
// designed page area before the first).
QSize GraphImageSize(int imageNumber)
{
    if (PaintingOnWindow())
        return GraphImages[imageNumber]->Size();
    const QSize size = OffscreenSurface.ImageSizes[imageNumber];
    // An empty size means no sizing has happened yet.
    return size.isEmpty() ? DesignedImageSize(0, 0) : size;
}

// The window's outer size now, the designed one grown for the last plot without a window.
QSize GraphWindowNow()
{
    if (PaintingOnWindow())
        return GraphControls.WindowSizes().Window;
    // Uses the same +4 margins that FitOffscreenImage adds, so both branches agree on the window's
    // size.
    return OffscreenSurface.Window.isEmpty() ? DesignedImageSize(0, 0) + QSize(DesignRightPanelWidth + 4, DesignBottomPanelHeight + 4)
                                             : OffscreenSurface.Window;
}

// Without a window: image n takes the size the designed window would give it; nothing waits.
void FitOffscreenImage(int plotRight, int axisY, int imageNumber)
{
    const QSize image = DesignedImageSize(plotRight, axisY);
    OffscreenSurface.ImageSizes[imageNumber] = image;
    OffscreenSurface.Window = image + QSize(DesignRightPanelWidth + 4, DesignBottomPanelHeight + 4);
}
} // namespace

void FitWindowToGraph(int plotRight, int axisY, int imageNumber)
{
    if (!PaintingOnWindow()) {
        FitOffscreenImage(plotRight, axisY, imageNumber);
        return;
    }
    const TGraphWindowSizes window = GraphControls.WindowSizes();
    const QSize size = GraphWindowSize(plotRight, axisY, window.RightPanelWidth, window.BottomPanelHeight);
    // The window is resized only when its size differs, and events are processed so that the
    // resize takes effect before the panels are measured again.
    if (size.height() != window.Window.height() || size.width() != window.Window.width()) {
        GraphControls.SizeWindowTo(size.width(), size.height());
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    // The panels are read again after the resize, so the image is fitted to the panels as they now
    // are.
    const TGraphWindowSizes panels = GraphControls.WindowSizes();
    GraphImages[imageNumber]->SetGeometry(0, 0, size.width() - panels.RightPanelWidth - 4,
                                          size.height() - panels.BottomPanelHeight - ChromeHeight - 4);
    // An optional pause lets the window finish laying itself out before painting starts.
    if (GraphSizingWaitMs > 0)
        WaitProcessingEvents(GraphSizingWaitMs);
    QCoreApplication::processEvents();
}

QImage& SizeBitmap(int imageNumber)
{
    QImage& bitmap = GraphBitmap(imageNumber);
    const QSize size = GraphImageSize(imageNumber);
    // A bitmap that already has the right size keeps its old pixels; PrepareCanvas paints over
    // them later.
    if (bitmap.isNull() || bitmap.size() != size) {
        // A new bitmap holds whatever the memory held; the window may show it before the
        // painter gets to it, so it starts in the background colour.
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.fill(ColorOf(GraphColor(BackgroundColor)));
    }
    return bitmap;
}

QImage& PrepareBitmap(int imageNumber)
{
    QImage& bitmap = SizeBitmap(imageNumber);
    // The repaint makes the window show the bitmap, now cleared or resized, before the painter
    // starts.
    if (PaintingOnWindow() && GraphControls.RepaintNow)
        GraphControls.RepaintNow();
    return bitmap;
}

void PrepareCanvas(TCanvas& canvas, bool curveGraph)
{
    canvas.SetFont(8, false);
    // Pen and brush share the background colour at width 1, so Rectangle fills the area without
    // drawing an outline. The fill covers the whole window size, and the painter clips whatever
    // lies past the bitmap.
    if (curveGraph)
        canvas.SetPenWidth(1);
    canvas.SetPenColor(GraphColor(BackgroundColor));
    canvas.SetBrushColor(GraphColor(BackgroundColor));
    const QSize window = GraphWindowNow();
    canvas.Rectangle(0, 0, window.width(), window.height());
    canvas.SetPenColor(Black);
}

// --- drawing ------------------------------------------------------------------------------

uint32_t GraphColor(int n) { return AppSettings.Color[n]; }

void DrawText(TCanvas& canvas, int x, int y, const QString& text, int points, bool bold)
{
    canvas.SetFont(points, bold);
    // TextOut fills each text cell with the brush colour, so the brush is set to the background to
    // make the text blend in.
    canvas.SetBrushColor(GraphColor(BackgroundColor));
    canvas.TextOut(x, y, text);
}

void DrawAxisFrame(TCanvas& canvas, int left, int rows, const TGraphGeometry& geometry)
{
    const int axisY = geometry.AxisY;
    const int end = geometry.PlotRight + 20;
    const int dw = DotWidthPx();
    const int dh = DotHeightPx();
    canvas.SetPenColor(Black);

    // The vertical axis with its arrowhead. The loop below adds a tick for every row, longer on
    // every tenth row.
    canvas.Line(left, axisY, left, AxisTopY);
    canvas.Line(left, AxisTopY, left - 2, AxisTopY + 5);
    canvas.Line(left, AxisTopY, left + 2, AxisTopY + 5);
    for (int i = 1; i <= rows; ++i) {
        const int y = axisY - i * dh;
        canvas.Line(left - (i % 10 == 0 ? 6 : 3), y, left, y);
    }

    // The horizontal axis runs 20 px past the plot and ends in an arrowhead, with a tick for every
    // column that is longer on every twentieth.
    canvas.Line(left, axisY, end, axisY);
    canvas.Line(end, axisY, end - 5, axisY - 2);
    canvas.Line(end, axisY, end - 5, axisY + 2);
    for (int i = 1; i <= PlotColumns; ++i) {
        const int x = left + i * dw;
        canvas.Line(x, axisY, x, axisY + (i % 20 == 0 ? 6 : 3));
    }

    DrawText(canvas, left - 5, axisY + 5, QStringLiteral("0"), 8, false);
}

void DrawScaleLabels(TCanvas& canvas, int left, int verticalX, int axisY, const TAxisLabels& labels)
{
    // The label lists are zero-based while i counts from 1. Row2 must hold at least as many
    // entries as Row1.
    for (int i = 1; i <= labels.Vertical.size(); ++i)
        DrawText(canvas, verticalX, VerticalLabelY(axisY, i), labels.Vertical[i - 1], 8, false);
    for (int i = 1; i <= labels.Row1.size(); ++i) {
        const int x = HorizontalLabelX(left, i);
        DrawText(canvas, x, HorizontalLabelRow1(axisY), labels.Row1[i - 1], 8, false);
        DrawText(canvas, x, HorizontalLabelRow2(axisY), labels.Row2[i - 1], 8, false);
    }
}

// Labels are placed by the top of their cell, so the 5 px offset lines an 8 pt label up with its
// tick.
int VerticalLabelY(int axisY, int i) { return axisY - 10 * i * DotHeightPx() - 5; }
int VerticalUnitY(int axisY, int rows) { return axisY - rows * DotHeightPx() - 25; }
int HorizontalLabelX(int left, int i) { return left - 5 + 20 * i * DotWidthPx(); }
int HorizontalUnitX(int left) { return left + 25 + PlotColumns * DotWidthPx(); }

void DrawDot(TCanvas& canvas, int shape, int x, int y, int dotWidth, int dotHeight, uint32_t color)
{
    canvas.SetPenColor(color);
    canvas.SetBrushColor(color);
    switch (shape) {
    case 0:
        // Shape 0 draws a square, 1 an ellipse and 2 a rhombus; any other value draws nothing.
        canvas.Rectangle(x, y, x + dotWidth, y + dotHeight);
        break;
    case 1:
        canvas.Ellipse(x, y, x + dotWidth, y + dotHeight);
        break;
    case 2: {
        const std::array<QPoint, 5> corners = RhombusPoints(x, y, dotWidth, dotHeight);
        canvas.Polygon(corners.data(), static_cast<int>(corners.size()));
        break;
    }
    default:
        break;  // no dots
    }
}

std::vector<TPixelRun> DotRuns(int shape, int dotWidth, int dotHeight)
{
    // The mask is one pixel larger in each direction because the rhombus corners reach x + width
    // and y + height.
    return ShapeRuns(dotWidth + 1, dotHeight + 1, [&](TCanvas& canvas) {
        DrawDot(canvas, shape, 0, 0, dotWidth, dotHeight, 0xFFFFFF);
    });
}

void DrawDeviationLegend(TCanvas& canvas, int plotRight)
{
    const int x0 = plotRight - 200;
    for (int k = 1; k <= 13; ++k) {
        canvas.SetPenColor(GraphColor(k));
        canvas.SetBrushColor(GraphColor(k));
        // Thirteen 15 px swatches in colours 1 to 13 end 5 px short of plotRight. Each label
        // starts 2 px inside its swatch, except the first, which starts 5 px further left.
        canvas.Rectangle(x0 + 15 * (k - 1), 20, x0 + 15 * k, 25);
    }
    canvas.SetPenColor(Black);
    for (int k = 1; k <= 13; ++k)
        DrawText(canvas, k == 1 ? plotRight - 205 : x0 + 15 * (k - 1) + 2, 30, DeviationLegendLabels[k], 7, false);
    DrawText(canvas, plotRight + 5, 20, QStringLiteral("%"), 10, true);
}

void DrawNoiseLegend(TCanvas& canvas, int plotRight)
{
    const int x0 = plotRight - 200;
    for (int k = 1; k <= 9; ++k) {
        canvas.SetPenColor(GraphColor(19 + k));
        canvas.SetBrushColor(GraphColor(19 + k));
        // Nine 25 px swatches in colours 20 to 28. The ten labels sit at the swatch edges, shifted
        // 6 px left, except the first, which sits at the left edge.
        canvas.Rectangle(x0 + 25 * (k - 1), 20, x0 + 25 * k, 25);
    }
    canvas.SetPenColor(Black);
    for (int k = 1; k <= 10; ++k)
        DrawText(canvas, k == 1 ? x0 : x0 + 25 * (k - 1) - 6, 30, NoiseLegendLabels[k], 7, false);
    DrawText(canvas, plotRight + 30, 13, QStringLiteral("mV"), 10, true);
}

void DrawTitleLines(TCanvas& canvas, int t)
{
    canvas.SetPenColor(Black);
    DrawText(canvas, t, 20, TitleLine1(), 10, true);
    DrawText(canvas, t, 40, TitleLine2(), 10, true);
}

// --- the load maps ------------------------------------------------------------------------

namespace {
int ReadPower(const QString& text)
{
    // An empty field counts as 0.
    return text.isEmpty() ? 0 : StrToInt(text);
}
} // namespace

TLoadMapPowers ReadLoadMapPowers()
{
    const TFrontPanelValues values = FrontPanelValues();
    const int p1 = ReadPower(values.Field[1]);
    const int p2 = ReadPower(values.Field[2]);
    return TLoadMapPowers{p1, p2};
}

void DrawLoadMapFrame(TCanvas& canvas, const TGraphGeometry& geometry, const TLoadMapPowers& powers)
{
    const int left = DefaultLeft;
    const int axisY = geometry.AxisY;
    DrawAxisFrame(canvas, left, MapRows, geometry);
    // Vertical labels sit 30 px left of the axis; the units go above it and to the right of the
    // label rows.
    DrawScaleLabels(canvas, left, left - 30, axisY, LoadMapLabels(powers.P1, powers.P2));
    DrawText(canvas, left - 20, VerticalUnitY(axisY, MapRows), QStringLiteral("W"), 8, false);
    DrawText(canvas, HorizontalUnitX(left), HorizontalLabelRow1(axisY), QStringLiteral("A"), 8, false);
    DrawText(canvas, HorizontalUnitX(left), HorizontalLabelRow2(axisY), QStringLiteral("W"), 8, false);
}

void DrawMapTitle(TCanvas& canvas, const TGraphGeometry& geometry, const QString& caption)
{
    constexpr int t = 80;
    DrawTitleLines(canvas, t);
    // TextWidth measures with the 10 pt bold font that DrawTitleLines left set, so the caption
    // starts 50 px after the second title line.
    DrawText(canvas, t + canvas.TextWidth(TitleLine2()) + 50, 40, caption, 10, true);
    DrawText(canvas, 10, 20, QStringLiteral("+3.3V"), 8, true);
    DrawText(canvas, 10, 40, QStringLiteral("& +5V"), 8, true);
    DrawText(canvas, PlotColumns * DotWidthPx() + 50, geometry.AxisY + 40, QStringLiteral("+12V"), 8, true);
    // Leaves the canvas in the default 8 pt regular font.
    canvas.SetFont(8, false);
}
