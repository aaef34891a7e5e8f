// --live's CSV: one column per value with its name, each load channel's verdict against the
// settings' limits as the window's PASS/FAIL marks give it, and nothing of the stand's own text
// in a cell.

#include <QTest>

#include "LiveCsv.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"

class LiveCsvTest : public QObject {
    Q_OBJECT

    static TChannelReadings Nominal()
    {
        // Index 0 of volts goes unused: channel 1 gets 3.3 V, channels 2 and 3 get 5 V, the rest
        // 12 V, each with 2 A and noise 20, all inside init's limits so that every channel passes.
        TChannelReadings r;
        const float volts[12] = {0, 3.3f, 5.0f, 5.0f, 12, 12, 12, 12, 12, 12, 12, 12};
        for (int c = 1; c <= LoadChannelCount; ++c) {
            r.Voltage[c] = volts[c];
            r.Current[c] = 2;
            r.NoiseLevel[c] = 20;
        }
        r.VoltageMinus12 = 11.982f;
        r.Minus12Reported = true;
        r.AcPowerText = "312.5";
        return r;
    }

private slots:
    void init()
    {
        AppSettings = TAppSettings{};
        for (int c = 1; c <= LoadChannelCount; ++c) {
            const float nominal = NominalVoltage[c];
            // Each channel's limits are 95 % and 105 % of nominal, 10 A and noise 50; for the 5 V
            // channel that is 4.75 .. 5.25 V, so 4.7 and 5.3 fail.
            AppSettings.ChannelThresholds[c] = {nominal * 0.95f, nominal * 1.05f, 10, 50};
        }
    }

    void TheHeaderNamesEveryColumn()
    {
        const QStringList header = LiveCsvHeader().split(',');
        // The header has t_s, four columns for each load channel, then -12V and ac_W; column 41 =
        // 1 + 4*10 starts the last channel, +12V8.
        QCOMPARE(header.size(), 1 + 4 * LoadChannelCount + 2);
        QCOMPARE(header.first(), QString("t_s"));
        QCOMPARE(header.mid(1, 4), (QStringList{"+3.3V_V", "+3.3V_A", "+3.3V_mV", "+3.3V_verdict"}));
        QCOMPARE(header.mid(41, 4), (QStringList{"+12V8_V", "+12V8_A", "+12V8_mV", "+12V8_verdict"}));
        QCOMPARE(header.mid(45), (QStringList{"-12V_V", "ac_W"}));
        QCOMPARE(LiveCsvLine(0, Nominal()).split(',').size(), header.size());
    }

    // Each limit of a channel fails it alone; a value on its limit passes.
    void EachLimitGivesTheVerdict_data()
    {
        QTest::addColumn<float>("volts");
        QTest::addColumn<float>("amps");
        QTest::addColumn<int>("noise");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("nominal") << 5.0f << 2.0f << 20 << "PASS";
        QTest::newRow("low") << 4.7f << 2.0f << 20 << "FAIL";
        QTest::newRow("high") << 5.3f << 2.0f << 20 << "FAIL";
        QTest::newRow("over current") << 5.0f << 10.5f << 20 << "FAIL";
        QTest::newRow("noisy") << 5.0f << 2.0f << 51 << "FAIL";
        // A current of exactly 10 A and noise of exactly 50 still pass: the limits include their
        // own values.
        QTest::newRow("on the limits") << 5.0f << 10.0f << 50 << "PASS";
    }
    void EachLimitGivesTheVerdict()
    {
        QFETCH(float, volts);
        QFETCH(float, amps);
        QFETCH(int, noise);
        QFETCH(QString, verdict);
        TChannelReadings r = Nominal();
        r.Voltage[2] = volts;
        r.Current[2] = amps;
        r.NoiseLevel[2] = uint16_t(noise);
        // Channel 2 fills cells 5 to 8 (1 + 4*(2-1) onward), while cells 4 and 12 are the verdicts
        // of channels 1 and 3.
        const QStringList cells = LiveCsvLine(1.5, r).split(',');
        QCOMPARE(cells[0], QString("1.500"));
        QCOMPARE(cells[5], QString::number(double(volts), 'f', 3));
        QCOMPARE(cells[6], QString::number(double(amps), 'f', 2));
        QCOMPARE(cells[7], QString::number(noise));
        QCOMPARE(cells[8], verdict);
        // The other channels keep theirs.
        QCOMPARE(cells[4], QString("PASS"));
        QCOMPARE(cells[12], QString("PASS"));
    }

    void TheStandsTextNeverReachesACell_data()
    {
        QTest::addColumn<QString>("acPower");
        QTest::addColumn<QString>("cell");
        QTest::newRow("a number") << "312.5" << "312.5";
        QTest::newRow("none yet") << "" << "";
        // A comma or a quote in the stand's AC text leaves the cell empty instead of splitting the
        // line or quoting it.
        QTest::newRow("a comma") << "31,2" << "";
        QTest::newRow("a quote") << "\"3" << "";
    }
    void TheStandsTextNeverReachesACell()
    {
        QFETCH(QString, acPower);
        QFETCH(QString, cell);
        TChannelReadings r = Nominal();
        r.AcPowerText = acPower;
        const QStringList cells = LiveCsvLine(0, r).split(',');
        QCOMPARE(cells.size(), 1 + 4 * LoadChannelCount + 2);
        QCOMPARE(cells.last(), cell);
        // The -12V reading of 11.982 shows as -11.982, with its sign and three decimals, just
        // before the AC cell.
        QCOMPARE(cells[cells.size() - 2], QString("-11.982"));
    }
};

TARVIK_TEST(LiveCsvTest)
#include "LiveCsvTest.moc"
