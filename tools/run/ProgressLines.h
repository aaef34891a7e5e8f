#pragma once
// What tarvik-run tells a script while it works, on stderr: one line per event. As text, each
// line begins "tarvik-run: "; with --progress json each line is one JSON object with an "event"
// (stand, step, run, item, unit, message) and the fields tools/run/README.md lists. Messages
// (errors, warnings, the stop) are printed also with --quiet; the rest is left out then.

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <cstdio>

#include "RunOptions.h"
#include "report/Verdicts.h"
#include "station/PlanExecutor.h"

// How often a run's own progress is printed while the run goes on (ms).
constexpr int64_t RunProgressEveryMs = 5000;

class TProgressLines {
public:
    TProgressLines(TProgressFormat format, bool quiet, FILE* out = stderr) : Format(format), Quiet(quiet), Out(out) {}

    // An error, a warning, a note: always printed.
    void Message(const QString& text);
    // The stand answered the greeting on `port` with its hardware report.
    void Stand(const QString& port, const QString& report);
    // The executor's progress: a line when a step starts; the run's own progress at most every
    // RunProgressEveryMs (by `nowMs`, a steady clock) while it changes.
    void Progress(const TPlanProgress& progress, int64_t nowMs);
    // One judged item of the unit, under its phase ("plan", "crossload", ...).
    void Item(const QString& phase, const TJudgedItem& item);
    // The unit's end: its outcome, the exit code, where its archive went (empty: nowhere).
    void Unit(const QString& serial, TOutcome outcome, int exitCode, const QStringList& files);

private:
    void Emit(const QJsonObject& event, const QString& text, bool always = false);

    TProgressFormat Format;
    bool Quiet;
    FILE* Out;
    int LastStep = 0;
    int64_t LastRunLineMs = 0;
    QString LastRunText;
};
