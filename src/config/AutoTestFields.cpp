/*
 * Keeps the seven auto-testing fields in step with the record's [ATS] values: reading copies the
 * section's numbers into the fields, and writing takes the fields' texts back and saves the
 * section. Each field goes through the window's callbacks when they are set, otherwise through
 * texts kept here.
 */
#include "config/AutoTestFields.h"

#include "core/AppSettings.h"
#include "config/ConfigControls.h"
#include "config/SettingsFile.h"

namespace {
// The fields' texts while no window shows them.
std::array<QString, 7> FieldTexts;
} // namespace

QString AutoTestFieldText(int n)
{
    // n runs 1..7; with no window, at() throws std::out_of_range for any other n.
    return ConfigControls.FieldText ? ConfigControls.FieldText(n) : FieldTexts.at(n - 1);
}

void SetAutoTestFieldText(int n, const QString& text)
{
    if (ConfigControls.ShowFieldText)
        ConfigControls.ShowFieldText(n, text);
    else
        FieldTexts.at(n - 1) = text;
}

void ReadAutoTestParams() { ReadAutoTestParams(SettingsFilePath()); }

void ReadAutoTestParams(const QString& path)
{
    ReadAutoTestSection(path);
    const TAutoTestParams& p = AppSettings.AutoTestParams;
    const uint16_t values[7] = {p.l_max_power, p.h_max_power, p.t_max_power, p.rails_12V,
                                p.psu_type,    p.steps,       p.power_5vstb};
    for (int n = 1; n <= 7; ++n)
        SetAutoTestFieldText(n, QString::number(values[n - 1]));
}

std::array<QString, 7> AutoTestFieldTexts()
{
    std::array<QString, 7> texts;
    for (int n = 1; n <= 7; ++n)
        texts[n - 1] = AutoTestFieldText(n);
    return texts;
}

void WriteAutoTestParams()
{
    TakeAutoTestTexts(AutoTestFieldTexts());
    WriteAutoTestSection();
}
