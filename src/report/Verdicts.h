#pragma once
// The judgement of a tested power supply, from a result store, its companion record and a
// limits profile alone (no window, no live stand): every item with its value, its limits, its
// verdict and where the value came from, grouped by result kind, and an overall outcome.
//
// Never more than was measured: a rail the product has and the stand did not measure fails
// ("not measured"); a rail it lacks is "not present"; a rail measured at 0.00 V is a
// measurement. Efficiency and power factor are read only at loads the run measured, the load
// of a step coming from the run's own step count. A result kind the profile (or --require)
// requires that holds no measurement at all means the unit cannot be judged.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"
#include "config/LimitsProfile.h"

enum class TVerdict { Pass, Fail, NotMeasured, NotPresent };
// Each verdict is made on its value rounded to the two decimals the report prints; a limit
// itself passes.
QString VerdictText(TVerdict verdict);  // "PASS", "FAIL", "not measured", "not present"

// PASS: every verdict passes. FAIL: any fails. ERROR: the input cannot be judged (unreadable,
// or a required result kind not measured). ABORTED: nothing fails but a run was seen to start
// and not to end.
enum class TOutcome { Pass, Fail, Error, Aborted };
QString OutcomeText(TOutcome outcome);  // "PASS", "FAIL", "ERROR", "ABORTED"

// Live: read from the stand while a station's test plan ran (PWR_OK, the live checks).
enum class TValueSource { None, ResultFile, Record, CommandLine, Assumed, Live };
// "none", "result file", "companion record", "command line", "assumed", "live reading"
QString SourceText(TValueSource source);

struct TJudgedItem {
    QString Name;                 // "+3.3V deviation", "Efficiency at 50 % load", ...
    std::optional<double> Value;  // in Units; empty when not measured
    QString TextValue;            // a value that is a word (the 80 PLUS level)
    QString Units;                // "%", "mV", "ms", "V", ""
    std::optional<double> Low;    // inclusive limits; empty = none on that side
    std::optional<double> High;
    TVerdict Verdict = TVerdict::NotMeasured;
    TValueSource Source = TValueSource::None;
    QString Note;                 // where on the run the value was read, why it is missing
};

enum class TPhaseOutcome { Pass, Fail, Skip, Error };
QString PhaseOutcomeText(TPhaseOutcome outcome);  // "PASS", "FAIL", "SKIP", "ERROR"

struct TJudgedPhase {
    QString Name;   // "crossload", "noise", "efficiency", "standby", "pwrok"
    QString Title;  // "Voltage deviation over the cross-load map", ...
    bool Measured = false;
    bool Required = false;
    TPhaseOutcome Outcome = TPhaseOutcome::Skip;
    QDateTime Start, End;  // from the record; invalid = unknown
    std::vector<TJudgedItem> Items;
};

// The 80 PLUS tables. A level needs each of its points (percent at 10, 20, 50, 100 % load;
// 0 = not required) met or exceeded, and the power factor met at the profile's loads.
enum class TMainsTable { Internal115V, Internal230VEU };
struct TEfficiencyLevel {
    const char* Name;
    std::array<double, 4> Required;  // at 10, 20, 50, 100 % load
};
const std::vector<TEfficiencyLevel>& EfficiencyLevels(TMainsTable table);
// Below 180 V the 115 V table; an unknown mains voltage also takes the 115 V table.
TMainsTable MainsTableFor(std::optional<double> acVoltage);
QString MainsTableName(TMainsTable table);  // "115 V internal", "230 V EU internal"

// The value of a run at a load in percent of full load: step s of a run of `steps` steps
// stands for (s + 1) / steps of full load. Read at the step that lies there, or between the
// nearest measured steps around it; nothing when the load is beyond the last measured step or
// before the first. `value(s)` gives the measurement of step s, if any.
std::optional<double> RunValueAt(int steps, double loadPercent,
                                 const std::function<std::optional<double>(int)>& value);

struct TJudgeInput {
    const TResultStore* Store = nullptr;
    TDutDescription Dut;
    std::optional<TCompanionRecord> Record;  // empty: no record beside the file
    TLimitsProfile Profile;
    std::optional<QStringList> Require;      // --require; empty = the profile's
    std::optional<double> Mains;             // --mains; overrides the record
    QStringList InputErrors;                 // why the input could not be read at all
};

struct TJudgement {
    QString ProfileName;
    QString ProfilePath;
    std::optional<TCompanionRecord> Record;
    TDutDescription Dut;
    std::optional<double> Mains;
    TValueSource MainsSource = TValueSource::None;
    std::optional<TMainsTable> Table;  // empty: efficiency not judged against a table
    std::optional<int> EfficiencySteps;
    TValueSource StepsSource = TValueSource::None;
    QString Level;  // the highest 80 PLUS level met; empty when none
    std::vector<TJudgedPhase> Phases;
    QStringList Errors;   // why the unit cannot be judged
    QStringList Aborted;  // runs seen to start and not to end
    TOutcome Outcome = TOutcome::Error;

    const TJudgedPhase* Phase(const QString& name) const;
    const TJudgedItem* Item(const QString& phase, const QString& name) const;
};

TJudgement JudgeUnit(const TJudgeInput& input);

// The exit code a script reads: 0 PASS, 1 FAIL, 2 ERROR or ABORTED.
int ExitCodeFor(TOutcome outcome);
