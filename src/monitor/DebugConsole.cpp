/*
 * Debug page buttons: run the receive field's text through the receive path, send the send field's
 * text, or empty the memo.
 */
#include "monitor/DebugConsole.h"

#include "link/Connection.h"
#include "monitor/MonitorControls.h"

void bDebugReceiveClick()
{
    if (MonitorControls.DebugReceiveEdit)
        ProcessReceivedText(MonitorControls.DebugReceiveEdit->Text());
}

void bDebugSendClick()
{
    if (MonitorControls.DebugSendEdit)
        SendCommand(MonitorControls.DebugSendEdit->Text());
}

void AdvGlowButton1Click() { ClearDebugMemo(); }
