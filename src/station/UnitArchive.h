#pragma once
// The archive of a tested unit: at the end of a plan (passed, failed or stopped) its result
// file, companion record, JSON judgement and PDF report go into the archive folder as
//   SERIAL_YYYYMMDD-HHMMSS.dat, .json, .judgement.json, .pdf
// each written atomically by its own writer. A name another unit's files already use is never
// taken: the next free one gets a suffix ("_20260512-081500-2"). The .dat is created first and
// exclusively, so two stations writing into one folder never share a name either.
//
// When a file cannot be written (a full disk, a folder that cannot be created or written) the
// files of this attempt are removed again, the reason is returned, and nothing of the unit is
// lost: the caller keeps the results in memory and writes them again once the folder is mended,
// before the next unit starts.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "autotests/CompanionRecord.h"
#include "report/TestReport.h"
#include "report/Verdicts.h"

// A serial number as part of a file name: letters, digits, "-" and "_" kept, every other
// character (a slash, a dot, a blank, anything outside ASCII) made "_", at most 64 characters;
// an empty serial number is "unknown".
QString SafeSerial(const QString& serial);

struct TArchiveUnit {
    QString Serial;
    QDateTime Start;            // names the files
    TCompanionRecord Record;
    TReportContent Report;      // its judgement is the unit's judgement
    // Writes the result file; false with the reason. Empty: the results in memory
    // (WriteResultFile).
    std::function<bool(const QString& path, QString* why)> WriteData;
};

struct TArchiveWrite {
    bool Written = false;
    QString Error;        // why not, naming the file or folder
    QString Base;         // folder + "SERIAL_YYYYMMDD-HHMMSS" (with its suffix)
    QStringList Files;    // the files written, in order
};

// Writes the unit's four files into `folder` (created when missing).
TArchiveWrite WriteUnitArchive(const QString& folder, const TArchiveUnit& unit);

// Writes `bytes` to `path` through a temporary file that replaces it only when complete.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* why);
