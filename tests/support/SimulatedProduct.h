#pragma once
// The limits profile of the simulated stand's product, for the tests that run a line against the
// simulator: its rails are looser and noisier than ATX allows (±8 %, 300 mV of ripple).

#include <QByteArray>

// `required` is the profile's Required list ("crossload,efficiency").
inline QByteArray SimulatedProductLimits(const char* required)
{
    QByteArray profile = QByteArray("[Profile]\r\nName=Simulated line product\r\nRequired=") + required + "\r\n";
    for (const char* rail : {"+3.3V", "+5V", "+5Vstb", "+12V1", "+12V2", "+12V3", "+12V4", "+12V5", "+12V6", "+12V7", "+12V8"})
        profile += QByteArray("[") + rail + "]\r\nTolerancePlus=8\r\nToleranceMinus=8\r\nRipple=300\r\n";
    return profile;
}
