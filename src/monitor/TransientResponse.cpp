#include "monitor/TransientResponse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "config/AppSettings.h"
#include "core/Conversions.h"
#include "monitor/MonitorControls.h"

void ChannelListChange()
{
    const TMonitorControls& form = MonitorControls;
    const int index = form.ChannelList ? form.ChannelList->currentIndex() : -1;
    if (index < 0)
        return;
    const TTransientParam& params = AppSettings.TransientParams[index + 1];
    form.TransientCurrentEdit->setText(QString::number(params.current));
    form.TransientIntervalEdit->setText(QString::number(params.interval));
    form.TransientEnable->setChecked(params.enabled);
}

void bApplyTRClick()
{
    const TMonitorControls& form = MonitorControls;
    const int index = form.ChannelList ? form.ChannelList->currentIndex() : -1;
    if (index < 0)
        return;
    TTransientParam& params = AppSettings.TransientParams[index + 1];
    if (!form.TransientCurrentEdit->text().isEmpty())
        params.current = static_cast<uint8_t>(StrToInt(form.TransientCurrentEdit->text()));
    if (!form.TransientIntervalEdit->text().isEmpty())
        params.interval = static_cast<uint16_t>(StrToInt(form.TransientIntervalEdit->text()));
    params.enabled = form.TransientEnable->isChecked();
}
