#pragma once
// The database's record of a judged unit: what the judgement of its result file (and companion
// record) says, in the rows the statistics read.
//
// Items are named so that one item over many units and rails makes a statistic of its own:
//   crossload  "deviation"           per rail ("+3.3V" ... "+12V8", "-12V"), worst deviation in %
//   noise      "ripple"              per rail, worst ripple in mV
//   efficiency "efficiency_N"        N = 10, 20, 50, 100 (% load), efficiency in %
//              "power_factor_N"      N = the limits profile's loads, power factor (0..1)
//              "80plus_level"        the level met; no value, its verdict only
//   standby    "standby_deviation"   rail "+5Vstb", worst deviation of the +5Vstb run in %
//   pwrok      "pwrok"               the PWR_OK on delay in ms
// An item of another kind is named after its phase and its name ("phase_some_name"). Item
// verdicts are "PASS", "FAIL", "NOT_MEASURED" and "NOT_PRESENT"; a unit's verdict is its
// outcome: "PASS", "FAIL", "ERROR" or "ABORTED".

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "report/Verdicts.h"
#include "results/UnitRecord.h"

// What the judgement does not know about a unit.
struct TRecordOrigin {
    QString Uid;         // empty: a new one
    QDateTime When;      // start and end when the companion record knows neither (e.g. the file's time)
    QString Plan;
    QString DataFile;
    QString RecordFile;
    QString ReportFile;
    QString JudgementFile;
};

// The record of a judged unit. Serial, model and vendor come from the companion record and,
// where it says nothing, from the result file's DUT block; station and operator from the
// record; the limits profile is the one the verdicts were made against; the start is the
// earliest run start and the end the latest run end the record knows.
TUnitRecord UnitRecordOf(const TJudgement& judgement, const TRecordOrigin& origin = {});

// The item name and rail of one judged item of a phase (see above).
struct TItemKey {
    QString Item;
    QString Rail;
};
TItemKey RecordItemKey(const QString& phase, const QString& judgedName);

// The uid of the record of a result file with its companion record (empty: none), made of their
// bytes alone: the same unit's files give the same uid wherever and however often they are
// recorded, so a unit archived by a station and imported later is stored once.
QString ResultFileUid(const QByteArray& resultFile, const QByteArray& companionRecord);

// "PASS", "FAIL", "NOT_MEASURED", "NOT_PRESENT".
QString RecordVerdictText(TVerdict verdict);
