#pragma once
// Two tested units compared: their judged items side by side, and the difference of their
// cross-load maps read from their archived result files, painted as the program paints its own
// cross-load maps (the same grid, dots, colours and deviation legend). The first unit is the
// older one; a difference is always the second unit's figure minus the first's.

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "autotests/ResultStore.h"
#include "results/UnitRecord.h"

// One item of either unit: the row of the side-by-side table.
struct TCompareRow {
    QString Item;
    QString Rail;
    std::optional<TRecordItem> First;   // none: the first unit has no such item
    std::optional<TRecordItem> Second;
    // The second value minus the first; none unless both were measured.
    std::optional<double> Difference() const;
    // The limits as the table shows them: "11.160 .. 12.600", "<= 50.000", ">= 82.000", "-"
    // without a limit; both units' limits, first / second, when they were judged differently.
    QString LimitsText() const;
};

// Every item of either unit once, in item and rail order.
std::vector<TCompareRow> CompareItems(const TUnitRecord& first, const TUnitRecord& second);

// The cross-load grids of one result file, all eleven load channels.
using TCrossLoadGrids = IndexedArray<LoadMapChannel<CrossLoadPoint>, 1, LoadChannelCount>;

// Reads the cross-load grids of unit `serial`'s result file, leaving the program's own results
// as they are. A file that ends early counts as not measured where it ends. Throws
// EResultsError saying plainly why there is nothing to compare: no file recorded, a file that is
// not there or cannot be read, a file without a cross-load run.
std::unique_ptr<TCrossLoadGrids> ReadCrossLoadGrids(const QString& dataFile, const QString& serial);

// Whether a point holds a measurement: not 0 V and a finite number.
bool IsMeasuredVoltage(float volts);

// The difference of two units' deviations from nominal on one load channel, in percentage
// points, second minus first; points not measured in both units have none.
struct TDifferenceMap {
    int Channel = 1;
    IndexedArray<IndexedArray<std::optional<double>, 1, GridColumns>, 1, GridRows> Points;
    int Common = 0;  // points measured in both units
};
TDifferenceMap CrossLoadDifference(const TCrossLoadGrids& first, const TCrossLoadGrids& second, int channel);

// The first load channel measured at any point in both units, or 0 when none is.
int FirstCommonChannel(const TCrossLoadGrids& first, const TCrossLoadGrids& second);

// The map painted on a new image: the load map's frame and scales, one dot per point coloured
// by the deviation scale, points without a difference in the background colour, the legend,
// and the two title lines given.
QImage PaintDifferenceMap(const TDifferenceMap& map, const QString& titleLine1, const QString& titleLine2);

// The place of a point's dot on PaintDifferenceMap's image: the top-left pixel of its cell.
QPoint DifferenceMapCell(int row, int column);
