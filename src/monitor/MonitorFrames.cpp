/*
 * Hooks the monitor into the link's frame table: "REP" and "ERR" frames go straight to their
 * display functions, "TN" and "TF" pass their first parameter, read as an integer, to the PWR_OK
 * reporters, and every shown reading refreshes its channel display.
 */
#include "monitor/MonitorFrames.h"

#include "core/Conversions.h"
#include "link/CommandSet.h"
#include "link/FrameHandlers.h"
#include "monitor/MeasurementDisplay.h"
#include "monitor/PowerControl.h"

void RegisterMonitorFrameHandlers()
{
    SetFrameHandler(QStringLiteral("REP"), ShowHardwareReport);
    SetFrameHandler(QStringLiteral("ERR"), ShowErrorStatus);
    SetFrameHandler(QStringLiteral("TN"), [](const TParsedCommand& p) { ReportDutOn(StrToInt(p.Params[0])); });
    SetFrameHandler(QStringLiteral("TF"), [](const TParsedCommand& p) { ReportDutOff(StrToInt(p.Params[0])); });
    SetReadingShownHook(UpdateChannelDisplay);
}
