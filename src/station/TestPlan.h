#pragma once
// A test plan: the steps a line station runs on every unit, in order, kept as an INI file in
// PlansDir(). One loader reads it and says, for every value it cannot use, which file, step and
// key hold it; a plan with any such value is not run at all.
//
//   [Plan]
//   Name=ATX 500 W line check
//   [Step1]
//   Kind=power_on
//   Wait=5
//   [Step2]
//   Kind=live_check
//   Loads=+3.3V:5, +5V:5, +12V1:10
//   Settle=2
//   [Step3]
//   Kind=crossload
//   l_max_power=300
//   ...
//   Timeout=900
//
// Steps are [Step1], [Step2], ... without a gap. Kinds and their keys:
//   power_on    Wait= seconds for the stand's PWR_OK report (default 5); judged against the
//               limits profile's PWR_OK times.
//   live_check  Loads= rail:amperes pairs (rails by name, "+12V1", or as "CH4"; whole amperes
//               0..99); Settle= seconds before the readings are taken (default 2). Every rail
//               the limits profile has is judged; the loads are taken off again afterwards.
//   crossload, noise
//               l_max_power, h_max_power, t_max_power, rails_12V, psu_type, Timeout
//   efficiency  steps, t_max_power, h_max_power, l_max_power, psu_type, Timeout
//   standby     power_5vstb, steps, Timeout
//               (the fields of the front panel under their settings.ini [ATS] names; Timeout=
//               seconds after which a run that has not ended stops the plan)
//   power_off   no keys.
// Lines starting with ";" or "#" are comments. A key a step's kind does not use, and a section
// that is neither [Plan] nor a step, are refused: a misspelt key never goes unnoticed.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "autotests/CompanionRecord.h"
#include "link/CommandSet.h"

enum class TStepKind { PowerOn, LiveCheck, CrossLoad, Efficiency, Noise, Standby, PowerOff };

// "power_on", "live_check", "crossload", "efficiency", "noise", "standby", "power_off"
QString StepKindName(TStepKind kind);
std::optional<TStepKind> StepKindFromName(const QString& name);
// The stand run a step starts; none for power_on, live_check and power_off.
std::optional<TRunKind> StepRun(TStepKind kind);

struct TStepLoad {
    int Channel = 1;  // load channel 1..11
    int Amps = 0;
};

struct TPlanStep {
    TStepKind Kind = TStepKind::PowerOff;
    int Number = 1;                 // [StepN]
    double WaitSeconds = 5;         // power_on
    QList<TStepLoad> Loads;         // live_check
    double SettleSeconds = 2;       // live_check
    TAutoTestTexts Fields;          // a run's ATEdit1..ATEdit7 texts; unused ones empty
    int TimeoutSeconds = 0;         // a run's time limit
};

struct TTestPlan {
    QString Name;
    QString Path;
    std::vector<TPlanStep> Steps;
};

struct TPlanLoad {
    std::optional<TTestPlan> Plan;  // only when Errors is empty
    QStringList Errors;             // "plan.ini, [Step3] Timeout: ..." one line each
};

// Reads the plan at `path`.
TPlanLoad LoadTestPlan(const QString& path);

// The keys of a run step in the order of the fields ATEdit1..ATEdit7.
const QStringList& RunFieldKeys();
