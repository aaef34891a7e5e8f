#include "LiveCsv.h"

#include <QStringList>

#include "core/Conversions.h"
#include "core/Definitions.h"
#include "monitor/MeasurementDisplay.h"

QString LiveCsvHeader()
{
    QStringList columns{QStringLiteral("t_s")};
    for (int r = 1; r <= LoadChannelCount; ++r)
        for (const char* what : {"_V", "_A", "_mV", "_verdict"})
            columns << LoadChannelNames[r] + QLatin1String(what);
    columns << QStringLiteral("-12V_V") << QStringLiteral("ac_W");
    return columns.join(u',');
}

QString LiveCsvLine(double seconds, const TChannelReadings& readings)
{
    QStringList cells{FormatFixed(seconds, 15, 3)};
    for (int r = 1; r <= LoadChannelCount; ++r) {
        const float volts = readings.Voltage[r], amps = readings.Current[r];
        const uint16_t noise = readings.NoiseLevel[r];
        cells << FormatFixed(volts, 15, 3) << FormatFixed(amps, 15, 2) << QString::number(noise)
              << (ChannelWithinLimits(r, noise, amps, volts) ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    }
    cells << (readings.Minus12Reported ? FormatFixed(-double(readings.VoltageMinus12), 15, 3) : QString());
    // The AC meter's power when the stand sent a number: the stand's own text never reaches
    // a cell, so no comma or quote from the line can shift the columns.
    double ac = 0;
    cells << (TryStrToFloat(readings.AcPowerText, ac) ? FormatFixed(ac, 15, 1) : QString());
    return cells.join(u',');
}
