/*
 * Compares two tested units. CompareItems lines up their judged items by item and rail.
 * ReadCrossLoadGrids loads each unit's cross-load grids from its result file. FirstCommonChannel
 * picks a channel that both units measured. CrossLoadDifference turns that channel into a map of
 * per-cell deviation differences, and PaintDifferenceMap draws the map as an image.
 * DifferenceMapCell uses the same plot geometry as the painter, so its cell positions match the
 * drawn map.
 */
#include "results/UnitCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <map>

#include "core/AppSettings.h"
#include "core/Definitions.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphFrame.h"

namespace {
constexpr uint32_t Black = 0;

// Formats limits with three decimals. For example, 4.75 and 5.25 give "4.750 .. 5.250", a lower
// limit alone gives ">= 4.750", and no limits give "-".
QString LimitText(const std::optional<double>& lower, const std::optional<double>& upper)
{
    const auto number = [](double value) { return QString::number(value, 'f', 3); };
    if (lower && upper)
        return number(*lower) + QStringLiteral(" .. ") + number(*upper);
    if (lower)
        return QStringLiteral(">= ") + number(*lower);
    if (upper)
        return QStringLiteral("<= ") + number(*upper);
    return QStringLiteral("-");
}
} // namespace

// Second minus first, only when both sides exist and both carry a value. For example, 5.000 then
// 5.020 gives 0.020; otherwise there is no difference.
std::optional<double> TCompareRow::Difference() const
{
    if (First && Second && First->Value && Second->Value)
        return *Second->Value - *First->Value;
    return std::nullopt;
}

QString TCompareRow::LimitsText() const
{
    // When the two units were judged against different limits, both sets are shown as "first /
    // second". Otherwise one set stands for the row.
    if (First && Second && (First->Lower != Second->Lower || First->Upper != Second->Upper))
        return LimitText(First->Lower, First->Upper) + QStringLiteral(" / ") + LimitText(Second->Lower, Second->Upper);
    // Rows built by CompareItems always have at least one side, so the fallback to Second has an
    // item to read.
    const TRecordItem& either = First ? *First : *Second;
    return LimitText(either.Lower, either.Upper);
}

std::vector<TCompareRow> CompareItems(const TUnitRecord& first, const TUnitRecord& second)
{
    // The map is keyed by (item, rail), so the table comes out sorted by item and then by rail. An
    // item found in only one record keeps the other side empty. A key repeated within one record
    // keeps its last item.
    std::map<std::pair<QString, QString>, TCompareRow> rows;
    for (const TRecordItem& item : first.Items) {
        TCompareRow& row = rows[{item.Item, item.Rail}];
        row.Item = item.Item;
        row.Rail = item.Rail;
        row.First = item;
    }
    for (const TRecordItem& item : second.Items) {
        TCompareRow& row = rows[{item.Item, item.Rail}];
        row.Item = item.Item;
        row.Rail = item.Rail;
        row.Second = item;
    }
    std::vector<TCompareRow> table;
    table.reserve(rows.size());
    for (auto& [key, row] : rows)
        table.push_back(std::move(row));
    return table;
}

// A voltage of zero, infinity or NaN counts as unmeasured.
bool IsMeasuredVoltage(float volts) { return volts != 0 && std::isfinite(volts); }

std::unique_ptr<TCrossLoadGrids> ReadCrossLoadGrids(const QString& dataFile, const QString& serial)
{
    if (dataFile.isEmpty())
        throw EResultsError(QStringLiteral("No result file was recorded for unit %1.").arg(serial));
    QFile file(dataFile);
    if (!QFileInfo(dataFile).isFile())
        throw EResultsError(QStringLiteral("The result file of unit %1 is not there: %2")
                                .arg(serial, QDir::toNativeSeparators(dataFile)));
    if (!file.open(QIODevice::ReadOnly))
        throw EResultsError(QStringLiteral("The result file of unit %1 cannot be read: %2")
                                .arg(serial, file.errorString()));
    auto grids = std::make_unique<TCrossLoadGrids>();
    // The grids are zeroed first, so every cell a short file does not reach reads 0, which means
    // unmeasured.
    std::memset(static_cast<void*>(grids.get()), 0, sizeof(TCrossLoadGrids));
    // The grids are the file's first block; whatever a short file lacks stays unmeasured.
    const QByteArray bytes = file.read(qint64(sizeof(TCrossLoadGrids)));
    std::memcpy(static_cast<void*>(grids.get()), bytes.constData(), size_t(bytes.size()));
    // The grids are returned as soon as any cell on any channel holds a measured voltage. If none
    // does, the file has no cross-load run.
    for (int channel = 1; channel <= LoadChannelCount; ++channel)
        for (int row = 1; row <= GridRows; ++row)
            for (int column = 1; column <= GridColumns; ++column)
                if (IsMeasuredVoltage((*grids)[channel][row][column].voltage))
                    return grids;
    throw EResultsError(QStringLiteral("Unit %1 has no cross-load run in its result file %2.")
                            .arg(serial, QDir::toNativeSeparators(dataFile)));
}

// Only cells measured in both units get a point, and Common counts them. Cells measured on one
// side only stay empty.
TDifferenceMap CrossLoadDifference(const TCrossLoadGrids& first, const TCrossLoadGrids& second, int channel)
{
    TDifferenceMap map;
    map.Channel = channel;
    const double nominal = NominalVoltage[channel];
    for (int row = 1; row <= GridRows; ++row) {
        for (int column = 1; column <= GridColumns; ++column) {
            const float a = first[channel][row][column].voltage;
            const float b = second[channel][row][column].voltage;
            if (IsMeasuredVoltage(a) && IsMeasuredVoltage(b)) {
                map.Points[row][column] = VoltageDeviation(b, nominal) - VoltageDeviation(a, nominal);
                ++map.Common;
            }
        }
    }
    return map;
}

// Channels are numbered from 1, so a return of 0 means no cell is measured in both units on any
// channel.
int FirstCommonChannel(const TCrossLoadGrids& first, const TCrossLoadGrids& second)
{
    for (int channel = 1; channel <= LoadChannelCount; ++channel)
        for (int row = 1; row <= GridRows; ++row)
            for (int column = 1; column <= GridColumns; ++column)
                if (IsMeasuredVoltage(first[channel][row][column].voltage) &&
                    IsMeasuredVoltage(second[channel][row][column].voltage))
                    return channel;
    return 0;
}

QPoint DifferenceMapCell(int row, int column)
{
    const TGraphGeometry geometry = PlotGeometry(MapRows, DefaultLeft);
    return CellOrigin(DefaultLeft, geometry.AxisY, DotWidthPx(), DotHeightPx(), row, column);
}

QImage PaintDifferenceMap(const TDifferenceMap& map, const QString& titleLine1, const QString& titleLine2)
{
    const TGraphGeometry geometry = PlotGeometry(MapRows, DefaultLeft);
    // Room for the legend and the units right of the plot, and for the scales and "+12V" below.
    QImage image(geometry.PlotRight + 100, geometry.AxisY + 60, QImage::Format_RGB32);
    {
        TCanvas canvas(image);
        canvas.SetFont(8, false);
        canvas.SetPenColor(GraphColor(BackgroundColor));
        canvas.SetBrushColor(GraphColor(BackgroundColor));
        canvas.Rectangle(0, 0, image.width(), image.height());
        canvas.SetPenColor(Black);
        const TAutoTestParams& powers = AppSettings.AutoTestParams;
        DrawLoadMapFrame(canvas, geometry, TLoadMapPowers{powers.l_max_power, powers.h_max_power});
        // Cells without a difference are painted in the background colour and vanish into the
        // plot.
        DrawMapCells(canvas, geometry, AppSettings.DotShape, [&](int row, int column) {
            const std::optional<double>& difference = map.Points[row][column];
            return difference ? DeviationColorIndex(*difference) : BackgroundColor;
        });
        DrawDeviationLegend(canvas, geometry.PlotRight);
        canvas.SetPenColor(Black);
        DrawText(canvas, 80, 20, titleLine1, 10, true);
        DrawText(canvas, 80, 40, titleLine2, 10, true);
        DrawText(canvas, 10, 20, QStringLiteral("+3.3V"), 8, true);
        DrawText(canvas, 10, 40, QStringLiteral("& +5V"), 8, true);
        // The "+12V" label sits right of the last dot column, just below the axis.
        DrawText(canvas, PlotColumns * DotWidthPx() + 50, geometry.AxisY + 40, QStringLiteral("+12V"), 8, true);
    }
    return image;
}
