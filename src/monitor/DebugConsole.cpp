#include "monitor/DebugConsole.h"

#include <QLineEdit>

#include "link/Connection.h"
#include "monitor/MonitorControls.h"

void bDebugReceiveClick()
{
    if (MonitorControls.DebugReceiveEdit)
        ProcessReceivedText(MonitorControls.DebugReceiveEdit->text());
}

void bDebugSendClick()
{
    if (MonitorControls.DebugSendEdit)
        SendCommand(MonitorControls.DebugSendEdit->text());
}

void AdvGlowButton1Click() { ClearDebugMemo(); }
