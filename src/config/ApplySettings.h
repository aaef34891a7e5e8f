#pragma once
// Makes the running window follow the configuration record: after start-up has read
// settings.ini and after every OK in the settings dialog. What the window does is in
// ConfigControls (config/ConfigControls.h); without a window only the log and the
// auto-testing fields follow.
void ApplySettings();
