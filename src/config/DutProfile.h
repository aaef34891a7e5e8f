#pragma once
// DUT profile files: INI files whose [PSU] section describes one power supply model (the same
// section as in settings.ini, so either can be loaded as the other; config/SettingsFile.h reads
// and writes the section). The PSU Info page of the settings dialog (ui/SettingsForm.h) loads
// them into its fields and saves its fields to them under ProfileFileName; the description in
// use changes only at the dialog's OK.

#include <QString>

// The name a profile is saved under: the chosen name when its file name (not the folders
// above it) contains ".ini" anywhere (with that letter case), otherwise the chosen name with
// ".ini" appended. "PSU1.INI" becomes "PSU1.INI.ini"; "a.ini.bak" stays as it is;
// "profiles.ini/psu1" becomes "profiles.ini/psu1.ini".
QString ProfileFileName(const QString& chosen);
