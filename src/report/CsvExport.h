#pragma once
// The results as CSV files, one per result kind that holds data: a header row, one row per
// point or step the stand sent (a point with no measurement in any channel has no row), "."
// as the decimal separator, UTF-8 with a byte-order mark (so a spreadsheet reads "°C"), CR LF
// line ends. Numbers are written with the digits that read back as the same single-precision
// value; a value that is not a finite number (a damaged result file) and a rail with no
// measurement at a point are empty fields. Header names never begin with "+", "-", "=" or
// "@", which spreadsheets read as formulas: the rails are named "3.3V", "12V1", ...

#include <QString>
#include <QStringList>

#include <optional>

#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"

// The text of each file; empty when the kind holds no data.
QString CrossLoadCsv(const TResultStore& store);   // row, column, then V, A, deviation % per rail
QString NoiseCsv(const TResultStore& store);       // row, column, then mV per rail
// step, load %, load W, power factor, efficiency %, temperature, fans. The load of step s is
// (s + 1) / steps of full load (200 steps when the run's own count is unknown); the watts
// need the run's total power and are empty without it.
QString EfficiencyCsv(const TResultStore& store, std::optional<int> steps = std::nullopt,
                      std::optional<double> totalPower = std::nullopt);
QString StandbyCsv(const TResultStore& store);     // step, voltage, current

// The file names in a folder: crossload.csv, noise.csv, efficiency.csv, standby.csv.
extern const char* const CsvFileNames[4];

// The bytes of a file as written: the byte-order mark and the text in UTF-8.
QByteArray CsvBytes(const QString& text);

// Writes every file that has data into `folder` (each replaced whole, or left as it was when
// writing fails) and returns the names written. Fails with the file's name and the reason.
// `record` gives the efficiency run's step count and total power, when known.
QStringList WriteCsvFiles(const QString& folder, const TResultStore& store,
                          const std::optional<TCompanionRecord>& record = std::nullopt);

// "File / Export CSV...": asks for a folder and writes the files there, then says which.
void ExportCsvClick();
