#pragma once
// The test report: a PDF test sheet of the judgement — the overall verdict first, the unit's
// identity on every page with "page N of M", every item with its value, limits and verdict,
// the efficiency curve against the level's thresholds, and the painted graphs (the same
// bitmaps "Save Image" writes), made with Qt's own PDF writer and written atomically.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

#include "autotests/ResultStore.h"
#include "report/Verdicts.h"

struct TReportGraph {
    QString Caption;
    QImage Bitmap;
};

struct TReportContent {
    TJudgement Judgement;
    QDateTime Date;  // when the report was made (the test date comes from the record)
    QString ProgramVersion;
    const TResultStore* Store = nullptr;  // for the efficiency curve; none = not drawn
    QList<TReportGraph> Graphs;
};

// The profile a judgement uses: the one named on the command line, else the record's, else the
// DUT description's, else the default one. Nothing when it cannot be loaded (`error` says why).
std::optional<TLimitsProfile> ProfileForJudgement(const QString& override, const std::optional<TCompanionRecord>& record,
                                                  const QString& dutProfile, QString* error);

// The record that goes with the results in memory: the loaded file's (none when it had none), or
// the record of the session with its live values.
std::optional<TCompanionRecord> RecordOfResultsInMemory();

// Paints the graphs of every result kind that holds data the way their pages show them, each
// to the auto-testing fields of its own run, and returns their bitmaps. They are painted off
// the window (TOffscreenGraphs), which keeps its page, size, fields and images; no window is
// needed. The noise maps of rails whose ripple fails in `judgement` are added.
QList<TReportGraph> PaintReportGraphs(const TJudgement* judgement = nullptr);

// What the report says for the results in memory: the judgement of the store with the record
// that goes with it. Fails (Exception) when the limits profile cannot be loaded.
TReportContent CollectReport();

// Writes the report to a temporary file beside `path` that replaces it only when complete; false
// with the reason when it could not be written (the file that was there stays as it was).
bool WriteReportPdf(const QString& path, const TReportContent& content, QString* error = nullptr);

// The name a chosen path is saved under: ".pdf" appended unless the name contains it.
QString ReportFileName(const QString& chosen);

// "File / Export report...": asks for a file and writes the report of the results in memory.
void ExportReportClick();
