/*
 * Tests the global ResultStore: point numbers map to a 1-based row and column of a 60 by 200 grid,
 * accessors refuse points, channels and steps outside their ranges, ClearResults zeroes the whole
 * store while leaving AppSettings alone, and FillRandomResults keeps every value in its range.
 * Bytes and AllZero read the store as raw memory, so the tests check the stored layout itself and
 * not only what the accessors return. init gives each test a new TProgramFixture and cleanup
 * finishes it.
 */
#include <QTest>
#include <cstring>
#include <optional>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"

class ResultStoreTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

    static const unsigned char* Bytes() { return reinterpret_cast<const unsigned char*>(&ResultStore); }

    // Scans all sizeof ResultStore bytes, so padding between fields must be zero as well.
    static bool AllZero()
    {
        const unsigned char* bytes = Bytes();
        for (size_t i = 0; i < sizeof ResultStore; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    void PointNumbersAddressRowAndColumn_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("first") << 0 << 1 << 1;
        // The rows fit row = point / 200 + 1 and column = point % 200 + 1; for example 11999 gives
        // row 60, column 200.
        QTest::newRow("end of row 1") << 199 << 1 << 200;
        QTest::newRow("start of row 2") << 200 << 2 << 1;
        QTest::newRow("last") << 11999 << 60 << 200;
    }
    void PointNumbersAddressRowAndColumn()
    {
        QFETCH(int, point);
        QFETCH(int, row);
        QFETCH(int, column);
        QCOMPARE(PointRow(point), row);
        QCOMPARE(PointColumn(point), column);
        // Within a channel, point l is the l-th element in storage (and file) order.
        CrossLoadAt(5, point).voltage = 12.25f;
        NoiseAt(5, point) = 321;
        float voltage = 0;
        // 96000 bytes is 12000 points of 8 bytes, so channel 5's block begins after four such
        // blocks and its voltage sits first in each point; point 200 is read at 384000 + 1600 =
        // 385600.
        std::memcpy(&voltage, Bytes() + 96000 * 4 + 8 * point, 4);
        QCOMPARE(voltage, 12.25f);
        uint16_t noise = 0;
        // 1056000 is eleven cross-load blocks of 96000 bytes, and each noise value takes 2 bytes,
        // so channel 5's noise begins 24000 * 4 bytes further on.
        std::memcpy(&noise, Bytes() + 1056000 + 24000 * 4 + 2 * point, 2);
        QCOMPARE(noise, uint16_t(321));
        // The grid view, indexed by row and column from 1, reaches the same element as
        // CrossLoadAt.
        QCOMPARE(ResultStore.CrossLoadGrid[5][row][column].voltage, 12.25f);
    }

    void PointsOutsideTheGridAreRefused()
    {
        // Points run from 0 to 11999 and run steps from 0 to 199; channel 12 and step 200 throw
        // ERangeError like point 12000.
        QVERIFY(!IsGridPoint(-1) && !IsGridPoint(12000) && IsGridPoint(11999));
        QVERIFY(!IsRunStep(200) && IsRunStep(0));
        QVERIFY_THROWS_EXCEPTION(ERangeError, CrossLoadAt(1, 12000));
        QVERIFY_THROWS_EXCEPTION(ERangeError, CrossLoadAt(12, 0));
        QVERIFY_THROWS_EXCEPTION(ERangeError, ResultStore.StandbyRun[200]);
    }

    void ClearResultsZeroesEveryByte()
    {
        FillRandomResults();
        QVERIFY(!AllZero());
        // Settings written before the clear must come through unchanged.
        AppSettings.DutDescription.Vendor = "Acme";
        AppSettings.DutDescription.Power = 650;
        ClearResults();
        QVERIFY(AllZero());
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("Acme"));
        QCOMPARE(AppSettings.DutDescription.Power, uint16_t(650));
    }

    void FillRandomResultsStaysInItsRanges()
    {
        AppSettings.DutDescription.Model = "PSU-650";
        FillRandomResults();
        QCOMPARE(AppSettings.DutDescription.Model, QString("PSU-650"));
        for (int k = 1; k <= LoadChannelCount; ++k) {
            const float low = k >= 4 ? 12.100f : (k == 1 ? 3.3100f : 5.0100f);
            const float high = k >= 4 ? 12.998f : (k == 1 ? 3.3998f : 5.0998f);
            const double nominal = k >= 4 ? 12.0 : (k == 1 ? 3.3 : 5.0);
            // step is 10000 for the 3.3 V and 5 V rails and 1000 for the 12 V rails. For 12.345 V,
            // steps = round(0.345 * 1000) = 345, and the value must equal float((12000 + 345) /
            // 1000).
            const double step = k >= 4 ? 1000.0 : 10000.0;
            for (int point = 0; point < GridPoints; ++point) {
                const CrossLoadPoint& p = CrossLoadAt(k, point);
                QVERIFY2(p.voltage >= low && p.voltage <= high, qPrintable(QString::number(p.voltage)));
                // An exact number of steps above nominal, rounded once to single precision.
                const double steps = std::round((double(p.voltage) - nominal) * step);
                QCOMPARE(p.voltage, float((std::round(nominal * step) + steps) / step));
                // Currents must be whole numbers from 0 to 30.
                QVERIFY(p.current >= 0 && p.current <= 30 && p.current == std::trunc(p.current));
                QVERIFY(NoiseAt(k, point) < 400);
            }
        }
        // Counts standby steps with no voltage; every other step must lie between 5.0100 and
        // 5.0998.
        int zeroStandby = 0;
        for (int s = 0; s < RunSteps; ++s) {
            const EfficiencyPoint& ratio = ResultStore.EfficiencyRun.ratios[s];
            QVERIFY(ratio.powerFactor <= 100 && ratio.efficiency <= 100);
            const ThermalPoint& thermal = ResultStore.EfficiencyRun.thermal[s];
            QVERIFY(thermal.temperature >= 0 && thermal.temperature <= 100);
            QVERIFY(thermal.fan1Speed >= 1 && thermal.fan1Speed <= 5999);
            QVERIFY(thermal.fan2Speed >= 1 && thermal.fan2Speed <= 5999);
            const StandbyPoint& standby = ResultStore.StandbyRun[s];
            QVERIFY(standby.current >= 0 && standby.current <= 19);
            if (standby.voltage == 0)
                ++zeroStandby;
            else
                QVERIFY(standby.voltage >= 5.0100f && standby.voltage <= 5.0998f);
        }
        // About one step in ten has no voltage; 200 draws make 0 or more than 60 implausible.
        QVERIFY2(zeroStandby > 0 && zeroStandby < 60, qPrintable(QString::number(zeroStandby)));
    }
};

TARVIK_TEST(ResultStoreTest)
#include "ResultStoreTest.moc"
