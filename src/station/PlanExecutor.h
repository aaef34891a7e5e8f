#pragma once
// Runs a test plan step after step through the routines the front panel's buttons use, so the
// stand sees the same frames as when an engineer presses them. The executor knows no window:
// src/ui fills a table of routines (power on and off, setting a load channel, the live
// readings, starting a stand run with its fields, how far the runs have got) and is told of
// the progress through a hook.
//
// The plan stops at the first step that cannot go on: the line to the stand lost, a start the
// program or the stand refused, a run that has not ended within the step's Timeout, PWR_OK
// never reported. A verdict that fails does not stop it: the unit's items are all gathered and
// the judgement says FAIL. Stop() ends the plan between steps: the step under way is finished
// first.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "config/LimitsProfile.h"
#include "report/Verdicts.h"
#include "station/TestPlan.h"

struct TStationRoutines {
    // The line to the stand is open and the stand answers.
    std::function<bool()> LineUp;
    // "Power ON" / "Power OFF"; false with the reason when nothing could be sent.
    std::function<bool(QString* why)> PowerOn;
    std::function<bool(QString* why)> PowerOff;
    // The stand's latest PWR_OK delay after switching on, in ms; none until one was reported
    // since the last PowerOn.
    std::function<std::optional<int>()> PwrOkOnMs;
    // Sets load channel 1..11 to whole amperes as its load bar does; false with the reason when
    // it was refused.
    std::function<bool(int channel, int amps, QString* why)> SetLoad;
    // The live voltage of channel 1..12 (12 = -12V); none when the stand has not reported one.
    std::function<std::optional<double>(int channel)> Reading;
    // Puts the fields into ATEdit1..ATEdit7 and presses the run's start button; false with the
    // reason when the start was refused (a field the button refuses, no line).
    std::function<bool(TRunKind run, const TAutoTestTexts& fields, QString* why)> StartRun;
    // How many end frames of this run the stand has sent since the program started.
    std::function<int(TRunKind run)> RunEnds;
    // The run's own progress as the status bar shows it ("KHX: 4,812 of 12,000 points, 1:42 left").
    std::function<QString()> RunProgressText;
    // Presses the run's Stop button (a run that overran its Timeout); may be left empty.
    std::function<void(TRunKind run)> StopRun;
    // Milliseconds on a steady clock.
    std::function<int64_t()> Now;
};

struct TPlanProgress {
    int Step = 0;       // 1..StepCount
    int StepCount = 0;
    TStepKind Kind = TStepKind::PowerOff;
    QString Text;       // "Step 3 of 7: crossload"
    QString RunText;    // the run's own progress; empty outside a run
    // The longest the plan can still take: what is left of this step's time and the times of
    // the steps after it (their Timeout, Settle and Wait).
    int64_t LeftMs = 0;
};

enum class TPlanEnd { Completed, Stopped, Failed };
QString PlanEndText(TPlanEnd end);  // "completed", "stopped", "failed"

struct TPlanResult {
    TPlanEnd End = TPlanEnd::Completed;
    int StepsDone = 0;       // steps that ran to their end
    int FailedStep = 0;      // the step that could not go on (Failed) or 0
    QString Message;         // "Step 3 of 7 (crossload): the run did not end within 900 s"
    QDateTime Start, Finish;
    // The items the plan itself judged: PWR_OK of each power_on step, the rails of each live check.
    std::vector<TJudgedItem> Items;
};

// The judgement of a live check: every rail the profile has, its reading's deviation from the
// nominal voltage against the profile's tolerances (as the cross-load map is judged).
std::vector<TJudgedItem> JudgeLiveReadings(const TLimitsProfile& profile, int stepNumber,
                                           const std::function<std::optional<double>(int channel)>& reading);
// The judgement of a power_on step: PWR_OK's delay against the profile's limits.
TJudgedItem JudgePwrOk(const TLimitsProfile& profile, int stepNumber, std::optional<int> ms);

class TPlanExecutor : public QObject {
public:
    TPlanExecutor(const TTestPlan& plan, const TStationRoutines& routines, const TLimitsProfile& profile,
                  QObject* parent = nullptr);

    std::function<void(const TPlanProgress&)> OnProgress;
    std::function<void(const TPlanResult&)> OnFinished;

    // Starts the first step; the steps go on from the event loop.
    void Start();
    // Ends the plan before its next step; the step under way finishes first.
    void Stop();
    // Ends the plan now, from the event loop (so between two frames): a stand run under way is
    // stopped as its Stop button does, a live check's loads are taken off, and the plan ends
    // Stopped with "Step N of M (kind): " + why. Switching the unit off is the caller's.
    void StopNow(const QString& why);
    bool Running() const { return Active; }
    const TPlanResult& Result() const { return Outcome; }

    // How often the executor looks at the stand while a step waits (ms).
    void SetTickMs(int ms) { Ticker.setInterval(ms); }

private:
    enum class TStage { Begin, Waiting };
    void Tick();
    void BeginStep();
    void WaitStep();
    void StepDone();
    void Fail(const QString& why);
    void Finish(TPlanEnd end, const QString& message);
    void Report();
    int64_t StepBudgetMs(const TPlanStep& step) const;
    QString StepLabel() const;
    void TakeOffLoads();

    TTestPlan Plan;
    TStationRoutines Routines;
    TLimitsProfile Profile;
    QTimer Ticker;
    bool Active = false;
    bool StopAsked = false;
    int Index = 0;
    TStage Stage = TStage::Begin;
    int64_t StepStarted = 0;
    int EndsBefore = 0;
    TPlanResult Outcome;
};
