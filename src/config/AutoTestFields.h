#pragma once
// The auto-testing parameters between settings.ini's [ATS] section and the front panel's
// fields ATEdit1..ATEdit7 (through ConfigControls; without a window, texts kept here).

#include <array>

#include <QString>

// Reads [ATS] into the record and shows the seven values in ATEdit1..ATEdit7.
void ReadAutoTestParams();
// The same from another settings.ini (a tool's --settings).
void ReadAutoTestParams(const QString& path);

// Takes every non-empty field into the record (a non-number stops here with the standard
// conversion message, before anything is written), then writes [ATS].
void WriteAutoTestParams();

// The text of field n (1..7) as it stands, and writing it.
QString AutoTestFieldText(int n);
void SetAutoTestFieldText(int n, const QString& text);

// The texts of ATEdit1..ATEdit7 as they stand.
std::array<QString, 7> AutoTestFieldTexts();
