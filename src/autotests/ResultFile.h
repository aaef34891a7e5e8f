#pragma once
// The result data file (.dat): the whole result store plus the DUT description, block after
// block in a fixed order, little-endian, no header (1323754 bytes):
//
//   0        11 x 96000  the cross-load grid, channel after channel
//   1056000  11 x 24000  the noise grid, channel after channel
//   1320000  400         the efficiency run's power factors and efficiencies
//   1320400  1600        the efficiency run's temperatures and fan speeds
//   1322000  154         the DUT description
//   1322154  1600        the +5Vstb run (not aligned to 4 bytes)

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "autotests/ResultStore.h"
#include "core/AppSettings.h"

constexpr qint64 ResultFileSize = 1323754;
constexpr qint64 DutBlockOffset = 1322000;
constexpr qint64 StandbyBlockOffset = 1322154;
constexpr int DutBlockSize = 154;

static_assert(DutBlockOffset == offsetof(TResultStore, StandbyRun));
static_assert(StandbyBlockOffset + sizeof(ResultStore.StandbyRun) == ResultFileSize);

// The DUT description as its 154 bytes: four texts of a length byte and 30 Latin-1 characters,
// the rated power, six reserved bytes, eleven maximum currents.
QByteArray EncodeDutBlock(const TDutDescription& dut);
// The reverse. A length byte above 30 reads as 30: no text reaches past its field.
void DecodeDutBlock(const QByteArray& block, TDutDescription& dut);

// The name a chosen path is saved under: unchanged when it contains ".dat" anywhere
// (case-sensitive, folder names included), otherwise with ".dat" appended.
QString DataFileName(const QString& chosen);

// Writes the store and the DUT description to `path` through a temporary file in the same
// folder that replaces the target only when every block is written: a failed save leaves the
// previous file as it was and no partial file behind. False when anything failed.
bool WriteResultFile(const QString& path);

// The bytes WriteResultFile writes for the store and DUT description in memory: a copy that
// stays as it is when the store goes on to the next unit.
QByteArray ResultFileBytes();

// Reads `path` and takes it over as one unit: every block the file holds whole replaces its
// part of the store (or the DUT description), and every block it lacks (a file that ends early)
// is cleared to "no measurement", the DUT description to an empty one, so that the results of
// two units never mix. The load bars follow the description read (or cleared). A file without
// one complete block changes nothing. Bytes beyond the layout are ignored.
constexpr int ResultFileBlockCount = 26;  // 11 + 11 map channels, 2 efficiency blocks, DUT, +5Vstb
constexpr int DutBlockIndex = 24;
constexpr int StandbyBlockIndex = 25;
enum class TResultFileRead {
    Complete,    // every block was read
    Short,       // the file ended before the last block: see FirstMissingBlock
    CannotOpen,  // nothing was read; Reason says why
};
struct TResultFileReadResult {
    TResultFileRead Outcome = TResultFileRead::Complete;
    QString Reason;  // the system's reason when the file could not be opened
    qint64 FileSize = 0;
    // The first block, in file order, that the file did not hold whole: it and every block
    // after it were cleared (none when it is 0: then nothing changed).
    int FirstMissingBlock = ResultFileBlockCount;
};
TResultFileReadResult ReadResultFile(const QString& path);

// What a file that ends before block `firstMissing` lacks, as the load message names it:
// "the DUT description and the +5Vstb run".
QString MissingBlocksText(int firstMissing);
// The load failure's message: "An error occured while loading data!", for a short file followed
// by what it lacked.
QString LoadFailureText(const TResultFileReadResult& read);

// "Save Data": asks for a file, saves, and says how it went.
void SaveResultFile();
// "Load Data": asks for a file, loads, reports a failure, and paints the graph on show again
// (also after a failure).
void LoadResultFile();
// Loads `path` as "Load Data" loads the file it asks for (the Results window's "Load result file").
void LoadResultFileFrom(const QString& path);
