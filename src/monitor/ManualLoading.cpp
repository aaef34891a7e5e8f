#include "monitor/ManualLoading.h"

#include "core/AppSettings.h"
#include "config/AutoTestFields.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/Connection.h"
#include "monitor/MonitorControls.h"

namespace {

constexpr int StandbyChannel = 3;
constexpr int First12VChannel = 4;

double Watts(int amps, int channel) { return amps * static_cast<double>(NominalVoltage[channel]); }

int MaxCurrent(int channel) { return AppSettings.DutDescription.MaxCurrent[channel]; }

// Moves bar n to `position` as the program does: the bar clamps it to its range, and the
// moved-bar rule runs when the position really changed.
void PlaceBar(int channel, int position)
{
    TBarControl* bar = LoadBarTable[channel];
    const int before = bar->Value();
    bar->SetValue(position);
    if (bar->Value() != before)
        LoadBarChange(channel);
}

} // namespace

bool LoadWithinLimits(const IndexedArray<uint8_t, 1, LoadChannelCount>& settings, int current, int channel,
                      const TLoadPowerLimits& limits)
{
    if (channel == 1)
        return Watts(current, 1) + Watts(settings[2], 2) <= limits.LowVoltage;
    if (channel == 2)
        return Watts(settings[1], 1) + Watts(current, 2) <= limits.LowVoltage;
    if (channel == StandbyChannel)
        return true;
    double total = Watts(current, channel);
    for (int m = First12VChannel; m <= LoadChannelCount; ++m)
        if (m != channel)
            total += Watts(settings[m], m);
    return total <= limits.HighVoltage;
}

TLoadPowerLimits FrontPanelLoadLimits()
{
    TLoadPowerLimits limits;
    const QString low = AutoTestFieldText(1);
    const QString high = AutoTestFieldText(2);
    if (!low.isEmpty())
        limits.LowVoltage = StrToInt(low);
    if (!high.isEmpty())
        limits.HighVoltage = StrToInt(high);
    return limits;
}

bool LoadPowerCheck(int current, int channel)
{
    return LoadWithinLimits(LoadSettings, current, channel, FrontPanelLoadLimits());
}

QString EstimatedPowerText(int channel, int amps)
{
    return FormatFixed(Watts(amps, channel), 7, 2) + QStringLiteral(" W");
}

void LoadBarChange(int channel)
{
    TBarControl* bar = LoadBarTable[channel];
    const auto candidate = static_cast<uint8_t>(MaxCurrent(channel) - bar->Value());
    if (LoadPowerCheck(candidate, channel)) {
        LoadEditTable[channel]->SetText(QString::number(candidate));
        LoadSettings[channel] = candidate;
    } else {
        // Springs back to the setting in force; that position changes nothing.
        bar->SetValue(MaxCurrent(channel) - LoadSettings[channel]);
    }
    EstPowerLabelTable[channel]->SetText(EstimatedPowerText(channel, LoadSettings[channel]));
}

void LoadEditEnter(int channel)
{
    TTextControl* edit = LoadEditTable[channel];
    // A value typed above 255 wraps, as the stand's one-byte setpoint does.
    const auto value = static_cast<uint8_t>(StrToInt(edit->Text()));
    if (LoadPowerCheck(value, channel))
        PlaceBar(channel, MaxCurrent(channel) - value);
    else
        edit->SetText(QString::number(LoadSettings[channel]));
}

void RefreshLoadControls()
{
    for (int n = 1; n <= LoadChannelCount; ++n) {
        TBarControl* bar = LoadBarTable[n];
        if (!bar) {
            // No window: the settings alone keep to the new maximum.
            if (LoadSettings[n] > MaxCurrent(n))
                LoadSettings[n] = static_cast<uint8_t>(MaxCurrent(n));
            continue;
        }
        const int before = bar->Value();
        // A setting above a lowered maximum is capped whatever the bar did: a bar already at its
        // top does not move, and "Set" must never send more than the unit is rated for. Less
        // current never breaks a power limit that the old setting kept.
        const bool capped = LoadSettings[n] > MaxCurrent(n);
        if (capped)
            LoadSettings[n] = static_cast<uint8_t>(MaxCurrent(n));
        // A new range alone changes no setting; only the final position counts.
        bar->SetRange(0, MaxCurrent(n));
        bar->SetValue(MaxCurrent(n) - LoadSettings[n]);
        if (capped || bar->Value() != before)
            LoadBarChange(n);
        LoadEditTable[n]->SetText(QString::number(LoadSettings[n]));
    }
}

void SendLoadCurrent(int channel) { SendCommand(SetCurrentFrame(channel, LoadSettings[channel])); }

void bSetClick(int channel) { SendLoadCurrent(channel); }

void SetAllLoads(uint8_t amps)
{
    for (int n = 1; n <= LoadChannelCount; ++n)
        LoadSettings[n] = amps;
    RefreshLoadControls();
    SendPaced(
        LoadChannelCount, [](int i) { return SetCurrentFrame(i + 1, LoadSettings[i + 1]); },
        QStringLiteral("\"SET ALL %1A LOAD\"").arg(amps),
        [](int sent) { return QStringLiteral("%1 of %2 load currents were sent").arg(sent).arg(LoadChannelCount); });
}

void ResetManualLoading() { LoadSettings = {}; }
