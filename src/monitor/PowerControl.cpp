/*
 * Drives the power supply group. The on and off buttons and the poll timer send frames through the
 * connection. The PWR_OK reports ("TN", "TF") store their delays in ChannelReadings and update the
 * status and delay labels. ReportDutOn restarts the on-time count only for a delay within the
 * limit, ReportDutOff stops its timer, and each tick of the on-time timer adds one second to
 * PsuOnSeconds and shows it as hh:mm:ss. Every control is looked up in MonitorControls, so without
 * a window only the program state changes.
 */
#include "monitor/PowerControl.h"

#include <QTimer>

#include "core/Controls.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/Connection.h"
#include "monitor/MonitorControls.h"

// The longest PWR_OK delay of a healthy supply.
constexpr unsigned PwrOkLimitMs = 450;

void bPSUONClick() { SendCommand(PowerOnFrame()); }

void bPSUOFFClick() { SendCommand(PowerOffFrame()); }

void PollTick()
{
    // Nothing is sent unless the stand is connected and identified, no cross-load run is going and
    // the receive path is not stalled.
    if (Connected && StandIdentified && !CrossLoadRunning && !ReceivePathStalled())
        SendCommand(PollFrame());
}

void ReportDutOn(int milliseconds)
{
    // The delay is kept in 16 bits, so a value outside 0..65535 wraps: 70000 is stored as 4464 and
    // -1 as 65535.
    const uint16_t t = static_cast<uint16_t>(milliseconds);
    const TMonitorControls& form = MonitorControls;
    ChannelReadings.PwrOkOnTime = t;
    ChannelReadings.PwrOkOnReported = true;
    // Only a delay of at most 450 ms marks the supply ON and restarts the on-time count from zero;
    // a slower PWR_OK still stores and shows its delay, but the status and the clock stay as they
    // were.
    if (t <= PwrOkLimitMs) {
        if (form.PsuStatusLabel) {
            form.PsuStatusLabel->SetText(QStringLiteral("Status: ON"));
            form.PsuStatusLabel->SetTextColor(GoodColor);
        }
        PsuOnSeconds = 0;
        if (form.OnTimeTimer)
            form.OnTimeTimer->start();
    }
    if (form.PwrOnLabel)
        form.PwrOnLabel->SetText(QStringLiteral("PWR_OK ON, ms: ") + QString::number(t));
}

void ReportDutOff(int milliseconds)
{
    const uint16_t t = static_cast<uint16_t>(milliseconds);
    const TMonitorControls& form = MonitorControls;
    ChannelReadings.PwrOkOffTime = t;
    ChannelReadings.PwrOkOffReported = true;
    // Without a window there is no status label, so only the readings are stored.
    if (!form.PsuStatusLabel)
        return;
    form.PsuStatusLabel->SetText(QStringLiteral("Status: OFF"));
    form.PsuStatusLabel->SetTextColor(NeutralColor);
    form.OnTimeTimer->stop();
    form.PwrOffLabel->SetText(QStringLiteral("PWR_OK OFF, ms: ") + QString::number(t));
}

QString FormatOnTime(unsigned seconds)
{
    // Worked example: 3725 s gives h = 1, m = (3725 - 3600) / 60 = 2 and s = 3725 % 60 = 5, shown
    // as "01:02:05"; from 100 hours on the hour part takes more than two digits.
    const unsigned h = seconds / 3600;
    const unsigned m = (seconds - 3600 * h) / 60;
    const unsigned s = seconds % 60;
    const auto two = [](unsigned v) { return QString::number(v).rightJustified(2, u'0'); };
    return two(h) + u':' + two(m) + u':' + two(s);
}

void OnTimeTick()
{
    // The count goes on even without a label; only the display is skipped.
    ++PsuOnSeconds;
    if (MonitorControls.OnTimeLabel)
        MonitorControls.OnTimeLabel->SetText(FormatOnTime(PsuOnSeconds));
}
