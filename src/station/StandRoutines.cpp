/*
 * Builds the executor's routine table from the program's shared state and front-panel handlers.
 * Each lambda reads or writes shared globals (the connection flags, ChannelReadings, LoadSettings,
 * ResultRecord) and calls the same click handlers the buttons use. Two routines keep their own
 * state in objects their lambdas capture, the run-end counter and the steady clock, so every table
 * returned has its own counts and its own zero time.
 */
#include "station/StandRoutines.h"

#include <QElapsedTimer>
#include <memory>

#include "autotests/CompanionRecord.h"
#include "autotests/CrossLoadTest.h"
#include "autotests/EfficiencyTest.h"
#include "autotests/NoiseTest.h"
#include "autotests/StandbyTest.h"
#include "config/AutoTestFields.h"
#include "core/ProgramState.h"
#include "monitor/ManualLoading.h"
#include "monitor/PowerControl.h"

namespace {

// The end frames of each run seen so far, counted from the end times the result record keeps.
struct TEndWatch {
    // LastEnd is the end time last counted for each run kind; each new valid end time adds one to
    // Count.
    QDateTime LastEnd[RunKindCount];
    int Count[RunKindCount] = {};
};

bool LineOpen(QString* why)
{
    // Only the connection is checked here; LineUp also needs the stand identified.
    if (Connected)
        return true;
    *why = QStringLiteral("not connected");
    return false;
}

} // namespace

TStationRoutines StandStationRoutines()
{
    TStationRoutines r;
    r.LineUp = [] { return Connected && StandIdentified; };
    r.PowerOn = [](QString* why) {
        if (!LineOpen(why))
            return false;
        // PWR_OK is awaited anew for this switching on.
        ChannelReadings.PwrOkOnReported = false;
        bPSUONClick();
        return true;
    };
    r.PowerOff = [](QString* why) {
        if (!LineOpen(why))
            return false;
        bPSUOFFClick();
        return true;
    };
    r.PwrOkOnMs = []() -> std::optional<int> {
        if (!ChannelReadings.PwrOkOnReported)
            return std::nullopt;
        return ChannelReadings.PwrOkOnTime;
    };
    r.SetLoad = [](int channel, int amps, QString* why) {
        if (!LineOpen(why))
            return false;
        // Only a nonzero load is checked against the power limit; setting 0 is allowed whenever
        // the line is open.
        if (amps > 0 && !LoadPowerCheck(amps, channel)) {
            *why = QStringLiteral("beyond the power the front panel allows for its rails");
            return false;
        }
        // As a moved bar and its "Set" button do.
        LoadSettings[channel] = static_cast<uint8_t>(amps);
        RefreshLoadControls();
        SendLoadCurrent(channel);
        return true;
    };
    r.Reading = [](int channel) -> std::optional<double> {
        // The last measured channel is the -12 V rail: it has its own reported flag, none until
        // reported, and its stored value is negated.
        if (channel == MeasuredChannelCount) {
            if (!ChannelReadings.Minus12Reported)
                return std::nullopt;
            return -double(ChannelReadings.VoltageMinus12);
        }
        // Every other channel returns the stored voltage, whether or not the stand has reported
        // it.
        return double(ChannelReadings.Voltage[channel]);
    };
    r.StartRun = [](TRunKind run, const TAutoTestTexts& fields, QString* why) {
        if (!LineOpen(why))
            return false;
        // The plan's fields go where the start reads them; a field the run does not use keeps
        // what the front panel holds.
        for (int i = 0; i < 7; ++i)
            if (!fields[i].isEmpty())
                SetAutoTestFieldText(i + 1, fields[i]);
        switch (run) {
        case TRunKind::CrossLoad: bATStartClick(); break;
        case TRunKind::Noise: bStartNoiseClick(); break;
        case TRunKind::Efficiency: bStartPFCClick(); break;
        case TRunKind::Standby: bSTStartClick(); break;
        }
        return true;
    };
    auto ends = std::make_shared<TEndWatch>();
    // Counts changes of the record's end time, not frames: an end already recorded at the first
    // call is counted then, which is why the executor reads the count before starting a run.
    r.RunEnds = [ends](TRunKind run) {
        const int k = int(run);
        const QDateTime end = ResultRecord.Runs[k].End;
        if (end.isValid() && end != ends->LastEnd[k]) {
            ends->LastEnd[k] = end;
            ++ends->Count[k];
        }
        return ends->Count[k];
    };
    // Started when the table is built; Now gives milliseconds since then.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    r.Now = [clock] { return clock->elapsed(); };
    return r;
}
