/*
 * Keeps the transient-response group and the per-channel TransientParams of the settings in step.
 * Choosing a channel in the list loads its current, interval and enable flag into the fields, and
 * the apply button writes the fields back into the same entry. List index i maps to settings entry
 * i + 1, so the first list item is channel 1.
 */
#include "monitor/TransientResponse.h"

#include "core/AppSettings.h"
#include "core/Conversions.h"
#include "monitor/MonitorControls.h"

void ChannelListChange()
{
    const TMonitorControls& form = MonitorControls;
    // With no list, or with nothing selected (index -1), both handlers leave everything untouched.
    const int index = form.ChannelList ? form.ChannelList->CurrentIndex() : -1;
    if (index < 0)
        return;
    const TTransientParam& params = AppSettings.TransientParams[index + 1];
    form.TransientCurrentEdit->SetText(QString::number(params.current));
    form.TransientIntervalEdit->SetText(QString::number(params.interval));
    form.TransientEnable->SetChecked(params.enabled);
}

void bApplyTRClick()
{
    const TMonitorControls& form = MonitorControls;
    const int index = form.ChannelList ? form.ChannelList->CurrentIndex() : -1;
    if (index < 0)
        return;
    TTransientParam& params = AppSettings.TransientParams[index + 1];
    // An empty field keeps the stored value; otherwise the number is cut to the field's width, so
    // a current of 300 is stored as 44.
    if (!form.TransientCurrentEdit->Text().isEmpty())
        params.current = static_cast<uint8_t>(StrToInt(form.TransientCurrentEdit->Text()));
    if (!form.TransientIntervalEdit->Text().isEmpty())
        params.interval = static_cast<uint16_t>(StrToInt(form.TransientIntervalEdit->Text()));
    params.enabled = form.TransientEnable->Checked();
}
