#include "ui/StationRoutines.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "autotests/CompanionRecord.h"
#include "core/ProgramState.h"
#include "monitor/ManualLoading.h"
#include "ui/MainForm.h"

namespace {

QPushButton* StartButton(TMForm& form, TRunKind run)
{
    switch (run) {
    case TRunKind::CrossLoad: return form.bATStart;
    case TRunKind::Noise: return form.bStartNoise;
    case TRunKind::Efficiency: return form.bStartPFC;
    case TRunKind::Standby: return form.bSTStart;
    }
    return nullptr;
}

QPushButton* StopButton(TMForm& form, TRunKind run)
{
    switch (run) {
    case TRunKind::CrossLoad: return form.bATStop;
    case TRunKind::Noise: return form.bStopNoise;
    case TRunKind::Efficiency: return form.bStopPFC;
    case TRunKind::Standby: return form.bSTStop;
    }
    return nullptr;
}

// The end frames of each run seen so far, counted from the end times the result record keeps.
struct TEndWatch {
    QDateTime LastEnd[RunKindCount];
    int Count[RunKindCount] = {};
};

} // namespace

TStationRoutines MainWindowStationRoutines(TMForm& form)
{
    TStationRoutines r;
    TMForm* f = &form;
    r.LineUp = [] { return Connected && StandIdentified; };
    r.PowerOn = [f](QString* why) {
        if (!Connected) {
            *why = QStringLiteral("not connected");
            return false;
        }
        // PWR_OK is awaited anew for this switching on.
        ChannelReadings.PwrOkOnReported = false;
        f->bPSUON->click();
        return true;
    };
    r.PowerOff = [f](QString* why) {
        if (!Connected) {
            *why = QStringLiteral("not connected");
            return false;
        }
        f->bPSUOFF->click();
        return true;
    };
    r.PwrOkOnMs = []() -> std::optional<int> {
        if (!ChannelReadings.PwrOkOnReported)
            return std::nullopt;
        return ChannelReadings.PwrOkOnTime;
    };
    r.SetLoad = [](int channel, int amps, QString* why) {
        if (!Connected) {
            *why = QStringLiteral("not connected");
            return false;
        }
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
        if (channel == MeasuredChannelCount) {
            if (!ChannelReadings.Minus12Reported)
                return std::nullopt;
            return -double(ChannelReadings.VoltageMinus12);
        }
        return double(ChannelReadings.Voltage[channel]);
    };
    r.StartRun = [f](TRunKind run, const TAutoTestTexts& fields, QString* why) {
        if (!Connected) {
            *why = QStringLiteral("not connected");
            return false;
        }
        QPushButton* start = StartButton(*f, run);
        if (!start->isEnabled()) {
            *why = QStringLiteral("the run is under way already");
            return false;
        }
        // The plan's fields go where the button reads them; a field the run does not use keeps
        // what the front panel holds.
        for (int i = 0; i < 7; ++i)
            if (!fields[i].isEmpty())
                f->ATEdit[i + 1]->setText(fields[i]);
        start->click();
        return true;
    };
    auto ends = std::make_shared<TEndWatch>();
    r.RunEnds = [ends](TRunKind run) {
        const int k = int(run);
        const QDateTime end = ResultRecord.Runs[k].End;
        if (end.isValid() && end != ends->LastEnd[k]) {
            ends->LastEnd[k] = end;
            ++ends->Count[k];
        }
        return ends->Count[k];
    };
    r.RunProgressText = [f] { return f->StatusPanel[0]->text(); };
    r.StopRun = [f](TRunKind run) {
        if (QPushButton* stop = StopButton(*f, run); stop && stop->isEnabled())
            stop->click();
    };
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    r.Now = [clock] { return clock->elapsed(); };
    return r;
}
