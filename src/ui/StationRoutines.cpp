#include "ui/StationRoutines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ProgramState.h"
#include "station/StandRoutines.h"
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

} // namespace

TStationRoutines MainWindowStationRoutines(TMForm& form)
{
    // What needs no button is the same as without a window; switching on and off, the starts and
    // stops are the window's buttons, pressed as an engineer presses them.
    TStationRoutines r = StandStationRoutines();
    TMForm* f = &form;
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
    r.RunProgressText = [f] { return f->StatusPanel[0]->text(); };
    r.StopRun = [f](TRunKind run) {
        if (QPushButton* stop = StopButton(*f, run); stop && stop->isEnabled())
            stop->click();
    };
    return r;
}
