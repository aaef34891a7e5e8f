#include "config/ApplySettings.h"

#include "config/AppSettings.h"
#include "config/AutoTestFields.h"
#include "config/ConfigControls.h"
#include "core/LogFile.h"
#include "config/GraphRepaintHook.h"

void ApplySettings()
{
    // A graph on show that was painted before takes the new colours, dot shape and dot size.
    if (RepaintShownGraphHook)
        RepaintShownGraphHook(true);
    const TConfigControls& window = ConfigControls;

    // The log opens when logging is switched on; switching it off only stops the lines.
    if (AppSettings.WriteLog)
        OpenLog();

    // The optional pages, the noise readings and the channel colours.
    if (window.ShowOptions)
        window.ShowOptions();

    // The load bars take the DUT's maximum currents as their ranges.
    if (window.RefreshLoadControls)
        window.RefreshLoadControls();
    if (window.ShowTransientParams)
        window.ShowTransientParams();
    ReadAutoTestParams();
}
