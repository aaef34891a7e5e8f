#pragma once
// What the configuration writes and reads in the window: the front panel's seven
// auto-testing fields, and the acts by which the window follows the configuration
// (ApplySettings). The window fills the record while it builds itself and
// empties it when it goes. Without a window the fields are kept as plain texts here
// (config/AutoTestFields.h) and the acts are skipped.

#include <QString>
#include <functional>

struct TConfigControls {
    // The text of auto-testing field n (1..7, ATEdit1..ATEdit7), and writing it.
    std::function<QString(int)> FieldText;
    std::function<void(int, const QString&)> ShowFieldText;
    // The window shows the options: the "Debug" and efficiency pages and the AC meter block as
    // switched, the noise readings as the converter has them, the channel groups' colours.
    std::function<void()> ShowOptions;
    // The manual-loading controls take the DUT's maximum currents (monitor/ManualLoading.h).
    std::function<void()> RefreshLoadControls;
    // The transient-response group shows the selected channel's values (monitor/TransientResponse.h).
    std::function<void()> ShowTransientParams;
};

inline TConfigControls ConfigControls;
