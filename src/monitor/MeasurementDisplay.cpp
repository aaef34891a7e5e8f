/*
 * Turns the stored ChannelReadings into label texts and verdicts. UpdateChannelDisplay shows one
 * reading, judges load channels against AppSettings' thresholds through EvaluateChannel and
 * SetPassMark, then rebuilds the power summary from all load readings. ShowHardwareReport and
 * ShowErrorStatus act on the stand's report and error frames. Functions that write controls check
 * for them first, so without a window the program state still updates (the hardware report,
 * StandIdentified) and nothing is shown.
 */
#include "monitor/MeasurementDisplay.h"

#include <QTimer>

#include "core/AppSettings.h"
#include "core/Controls.h"
#include "core/Conversions.h"
#include "core/Definitions.h"
#include "core/ProgramState.h"
#include "monitor/MonitorControls.h"

void UpdateChannelDisplay(int r)
{
    // Only controls change here: without a window there is nothing to show.
    if (r < 1 || r > 13 || !MonitorControls.StandbyAuxLabel)
        return;
    const TMonitorControls& form = MonitorControls;
    const TChannelReadings& readings = ChannelReadings;
    float voltage = 0;
    // Reading 13 has only its own label: no front voltage, verdict or power summary.
    if (r == 13) {
        form.StandbyAuxLabel->SetText(QStringLiteral("5Vstb voltage: ") + FormatVolts(readings.VoltageStandbyAux));
        return;
    }
    if (r == 12) {
        voltage = readings.VoltageMinus12;
        form.Minus12Label->SetText(QStringLiteral("-12V voltage: -") + FormatVolts(voltage));
    } else {
        voltage = readings.Voltage[r];
    }
    // The sign goes in front of whatever the format gives, also for a negative value.
    FrontVoltageLabelTable[r]->SetText((r == 12 ? QStringLiteral("-") : QStringLiteral("+")) + FormatVolts(voltage) +
                                       QStringLiteral("DC"));

    // Reading 12 is beyond LoadChannelCount, so it gets only the voltage labels above and no
    // current, noise or verdict.
    if (r <= LoadChannelCount) {
        const float current = readings.Current[r];
        // Power is the measured current times the measured voltage, not the nominal: 10 A at 12.1
        // V gives 121 W.
        const float power = current * voltage;
        const uint16_t noiseLevel = readings.NoiseLevel[r];
        const uint16_t noiseFrequency = readings.NoiseFrequency[r];
        CurrentLabelTable[r]->SetText(FormatAmps(current));
        VoltageLabelTable[r]->SetText(FormatVolts(voltage));
        PowerLabelTable[r]->SetText(FormatFixed(power, 7, 2) + QStringLiteral(" W"));
        NoiseLevelLabelTable[r]->SetText(QString::number(noiseLevel) + QStringLiteral(" mV"));
        NoiseFreqLabelTable[r]->SetText(QString::number(noiseFrequency) + QStringLiteral(" kHz"));
        FrontCurrentLabelTable[r]->SetText(FormatAmps(current) + QStringLiteral("DC"));
        FrontNoiseLevelLabelTable[r]->SetText(QString::number(noiseLevel) + QStringLiteral(" mV"));
        FrontNoiseFreqLabelTable[r]->SetText(QString::number(noiseFrequency) + QStringLiteral(" kHz"));
        const float nominal = NominalVoltage[r];
        // Percent off nominal: 12.3 V on a 12 V rail gives +2.5%; a negative deviation carries its
        // own minus sign, so "+" is added only at 0 or above.
        const float deviation = (voltage - nominal) / nominal * 100.0f;
        FrontDeviationLabelTable[r]->SetText((deviation >= 0 ? QStringLiteral("+") : QString()) +
                                             FormatFixed(deviation, 7, 1) + u'%');
        // The verdict judges the same values the labels have just shown.
        EvaluateChannel(r, noiseLevel, current, voltage);
    }
    // The summary sums every load channel, so a new reading on any channel 1..12 recomputes the
    // totals; reading 12 adds nothing to them.
    UpdatePowerSummary();
}

bool ChannelWithinLimits(int r, uint16_t noiseLevel, float current, float voltage)
{
    const TChannelThreshold& limits = AppSettings.ChannelThresholds[r];
    // Every bound is inclusive; a NaN voltage or current fails its comparison and gives FAIL.
    return limits.Vmin <= voltage && voltage <= limits.Vmax && current <= limits.Imax && noiseLevel <= limits.Nmax;
}

void EvaluateChannel(int r, uint16_t noiseLevel, float current, float voltage)
{
    SetPassMark(r, ChannelWithinLimits(r, noiseLevel, current, voltage));
}

void SetPassMark(int r, bool pass)
{
    // The page's label and the front panel's; a null one is skipped, so either may be absent.
    for (TTextControl* label : {PassLabelTable[r], FrontPassLabelTable[r]}) {
        if (!label)
            continue;
        label->SetText(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        label->SetTextColor(pass ? GoodColor : BadColor);
    }
}

void ResetPassMarks()
{
    // Channels beyond LoadChannelCount keep whatever mark they had.
    for (int r = 1; r <= LoadChannelCount; ++r)
        SetPassMark(r, false);
}

void UpdatePowerSummary()
{
    const TChannelReadings& readings = ChannelReadings;
    float low = 0;
    float high = 0;
    // Channels 1..3 are the low-voltage group, 4 up to LoadChannelCount the high-voltage group.
    for (int r = 1; r <= 3; ++r)
        low += readings.Current[r] * readings.Voltage[r];
    for (int r = 4; r <= LoadChannelCount; ++r)
        high += readings.Current[r] * readings.Voltage[r];
    const float total = low + high;

    // Efficiency is output over the stand's AC input power. An input power that is empty, 0
    // or not a number (the "MVC" frame that brought it has reported that) leaves it at 0.
    double efficiency = 0;
    double input = 0;
    // Example: 600 W output over 750 W input gives 80.00 %.
    if (TryStrToFloat(readings.AcPowerText, input) && input != 0)
        efficiency = total / input * 100.0;
    const IndexedArray<TTextControl*, 1, 4>& labels = MonitorControls.PowerSummaryLabels;
    // The sums are computed even without a window; only label 1 is checked, and labels 2..4 are
    // taken to exist with it.
    if (!labels[1])
        return;
    // Each group is rounded up on its own, so the shown total can differ from the shown parts:
    // 100.2 W and 200.2 W show 101 and 201, but the total shows 301.
    labels[1]->SetText(QStringLiteral("Low voltage power: ") + QString::number(RoundUp(low)) + QStringLiteral(" W"));
    labels[2]->SetText(QStringLiteral("High voltage power: ") + QString::number(RoundUp(high)) + QStringLiteral(" W"));
    labels[3]->SetText(QStringLiteral("Total power: ") + QString::number(RoundUp(total)) + QStringLiteral(" W"));
    labels[4]->SetText(QStringLiteral("Efficiency: ") + FormatFixed(efficiency, 7, 2) + QStringLiteral(" %"));
}

void ShowHardwareReport(const TParsedCommand& p)
{
    const TMonitorControls& form = MonitorControls;
    // Set before the control check, so code running without a window still sees the stand
    // identified.
    StandIdentified = true;
    if (form.ConnectButton) {
        form.ConnectButton->SetEnabled(false);
        form.DisconnectButton->SetEnabled(true);
        form.PollTimer->setInterval(AppSettings.GVTimeout);
        // A polling interval of 0 (a hand-edited settings.ini) means no polling: a 0 ms timer
        // would fire on every pass of the event loop and flood the stand with requests.
        if (AppSettings.GVTimeout > 0)
            form.PollTimer->start();
        else
            form.PollTimer->stop();
        form.ConnectInfoLabel->SetText(QStringLiteral("Connected"));
        form.ConnectInfoLabel->SetTextColor(GoodColor);
    }
    // Stored whether or not a window exists; the frame must carry five fields.
    ChannelReadings.HardwareReport = {p.Params[0], p.Params[1], p.Params[2], p.Params[3], p.Params[4]};
    if (!form.HwInfoMfg)
        return;
    form.HwInfoMfg->SetText(QStringLiteral("MFG: ") + p.Params[0]);
    form.HwInfoBoardId->SetText(QStringLiteral("Board ID: ") + p.Params[1]);
    form.HwInfoFirmware->SetText(QStringLiteral("Firmware: ") + p.Params[2]);
    form.HwInfoCalibrated->SetText(QStringLiteral("Calibrated: ") + p.Params[3]);
    form.HwInfoModelId->SetText(QStringLiteral("Model ID: ") + p.Params[4]);
}

void ShowErrorStatus(const TParsedCommand& p)
{
    const TMonitorControls& form = MonitorControls;
    // The cast keeps one byte: a code of 257 becomes 1, and 256 becomes 0 and reads as "No
    // errors".
    const uint8_t code = static_cast<uint8_t>(StrToInt(p.Params[0]));
    if (!form.ErrorLabel)
        return;
    if (code == 0) {
        form.ErrorLabel->SetText(QStringLiteral("No errors"));
        form.ErrorLabel->SetTextColor(GoodColor);
        form.FrontPanelErrorPanel->SetText(QStringLiteral("Status: No errors"));
    } else {
        // Any nonzero code is looked up for its short identifier and its longer description.
        const TDeviceError error = LookupDeviceError(code);
        form.ErrorLabel->SetText(error.Identifier);
        form.ErrorLabel->SetTextColor(BadColor);
        form.FrontPanelErrorPanel->SetText(QStringLiteral("Status: ") + error.Description);
    }
    // The front panel copies the colour just set on ErrorLabel, so the two always agree.
    form.FrontPanelErrorPanel->SetTextColor(form.ErrorLabel->TextColor());
}
