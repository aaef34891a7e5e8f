// The verdict rules as tables: the limits of each rail from a limits profile, the PWR_OK window,
// the efficiency read on the run's own load axis, the 80 PLUS levels with the power factor, and
// boundary values passing; what was not measured never passes.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "TestRegistry.h"
#include "autotests/ResultStore.h"
#include "report/Verdicts.h"

using Efficiencies = QList<int>;  // percent at 10, 20, 50 and 100 % load of a 200-step run; 0 = none

namespace {
// Each test builds its own store and sets only the readings it is about. Readings left as
// constructed are what these tests treat as nothing read.
std::unique_ptr<TResultStore> EmptyStore() { return std::make_unique<TResultStore>(); }

// The defaults stand for a result file judged alone: no companion record, the built-in limits and
// unknown mains. The store is passed by address, so it must outlive the call.
TJudgement Judge(const TResultStore& store, std::optional<TCompanionRecord> record = std::nullopt,
                 TLimitsProfile profile = TLimitsProfile(), std::optional<double> mains = std::nullopt)
{
    TJudgeInput in;
    in.Store = &store;
    in.Record = std::move(record);
    in.Profile = std::move(profile);
    in.Mains = mains;
    return JudgeUnit(in);
}

// Channels index the grid directly, starting from 1. A point number is split into a grid row and
// column by PointRow and PointColumn.
CrossLoadPoint& At(TResultStore& store, int channel, int point)
{
    return store.CrossLoadGrid[channel][PointRow(point)][PointColumn(point)];
}

// Every load channel measured at one point, nominal unless set otherwise.
void NominalPoint(TResultStore& store, int point = 0)
{
    // Load channels run from 1 to LoadChannelCount inclusive. Setting all of them first means a
    // test that then changes one channel judges only that rail.
    for (int k = 1; k <= LoadChannelCount; ++k)
        At(store, k, point).voltage = NominalVoltage[k];
}

const int Steps200[4] = {19, 39, 99, 199};  // 10, 20, 50, 100 % load of 200 steps
} // namespace

class VerdictsTest : public QObject {
    Q_OBJECT

private slots:
    void WorstDeviationPerRail_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QList<float>>("voltages");  // at points 0, 1, 2 ...
        QTest::addColumn<double>("worst");
        QTest::addColumn<int>("verdict");
        const int pass = int(TVerdict::Pass), fail = int(TVerdict::Fail);
        // Against 12 V, 12.6 V is +5 % and passes at the boundary. 12.61 V is (12.61 - 12) / 12 =
        // +5.083 % and fails.
        QTest::newRow("+12V1 exactly +5 % passes") << 4 << QList<float>{12.0f, 12.6f} << 5.0 << pass;
        QTest::newRow("+12V1 just above") << 4 << QList<float>{12.61f} << 5.083 << fail;
        QTest::newRow("+12V1 exactly -5 % passes") << 4 << QList<float>{11.4f, 12.3f} << -5.0 << pass;
        // 12.5 V is +4.17 % and 11.3 V is -5.833 %. The worst is the one of larger magnitude, kept
        // with its sign, and here it fails.
        QTest::newRow("the farther side is the worst") << 4 << QList<float>{12.5f, 11.3f} << -5.833 << fail;
        QTest::newRow("+3.3V nominal") << 1 << QList<float>{3.3f} << 0.0 << pass;
        QTest::newRow("+5Vstb -4 %") << 3 << QList<float>{4.8f} << -4.0 << pass;
        // 0.00 V at both points counts as a reading of -100 %, not as nothing read.
        QTest::newRow("a rail at 0.00 V is a dead rail") << 2 << QList<float>{0.0f, 0.0f} << -100.0 << fail;
        // The NaN point is skipped, leaving 3.3 V alone and a worst deviation of 0.
        QTest::newRow("values that are not numbers are not measurements")
            << 1 << QList<float>{std::numeric_limits<float>::quiet_NaN(), 3.3f} << 0.0 << pass;
    }
    void WorstDeviationPerRail()
    {
        QFETCH(int, channel);
        QFETCH(QList<float>, voltages);
        QFETCH(double, worst);
        QFETCH(int, verdict);
        auto store = EmptyStore();
        // Point i gets the row's i-th voltage on the chosen channel, with every other load channel
        // nominal.
        for (int i = 0; i < voltages.size(); ++i) {
            NominalPoint(*store, i);
            At(*store, channel, i).voltage = voltages[i];
        }
        const TJudgement j = Judge(*store);
        const TJudgedPhase* phase = j.Phase("crossload");
        QVERIFY(phase && phase->Measured);
        // There are twelve items in channel order, so channel k is item k - 1 and item 11 is -12V.
        QCOMPARE(int(phase->Items.size()), 12);
        const TJudgedItem& rail = phase->Items[channel - 1];
        QCOMPARE(rail.Name, LoadChannelNames[channel] + " deviation");
        QCOMPARE(int(rail.Verdict), verdict);
        QVERIFY(rail.Value.has_value());
        // The comparison allows 0.001 because float voltages such as 12.61f carry rounding into
        // the percentage.
        QVERIFY2(std::fabs(*rail.Value - worst) < 0.001, qPrintable(QString::number(*rail.Value)));
        // -12V has no live reading without a record: not measured, and optional in the profile.
        QCOMPARE(phase->Items[11].Verdict, TVerdict::NotMeasured);
    }

    // A rail the product has and the stand did not read fails; one it lacks is not judged; an
    // optional one is judged only when it reads something.
    void PresenceOfRails_data()
    {
        QTest::addColumn<int>("presence");
        QTest::addColumn<float>("voltage");  // of +12V2 at the one point sent
        QTest::addColumn<int>("verdict");
        // For a present rail, nothing read is a failure; an absent rail reads NotPresent whatever
        // it reads.
        QTest::newRow("present, nothing read") << int(TRailPresence::Present) << 0.0f << int(TVerdict::Fail);
        QTest::newRow("present, nominal") << int(TRailPresence::Present) << 12.0f << int(TVerdict::Pass);
        QTest::newRow("absent") << int(TRailPresence::Absent) << 14.0f << int(TVerdict::NotPresent);
        QTest::newRow("optional, nothing read") << int(TRailPresence::Optional) << 0.0f << int(TVerdict::NotMeasured);
        // An optional rail with nothing read is not measured. At 13 V it is +8.3 % and fails like
        // any other rail.
        QTest::newRow("optional, out of limits") << int(TRailPresence::Optional) << 13.0f << int(TVerdict::Fail);
    }
    // At point 7, channels 1 to 4 read their nominal voltage and +12V2, channel 5, reads the row's
    // voltage. Profile rails count from 0, so Rails[4] is that channel.
    void PresenceOfRails()
    {
        QFETCH(int, presence);
        QFETCH(float, voltage);
        QFETCH(int, verdict);
        auto store = EmptyStore();
        At(*store, 1, 7).voltage = 3.3f;
        At(*store, 2, 7).voltage = 5.0f;
        At(*store, 3, 7).voltage = 5.0f;
        At(*store, 4, 7).voltage = 12.0f;
        At(*store, 5, 7).voltage = voltage;
        TLimitsProfile profile;
        profile.Rails[4].Presence = TRailPresence(presence);
        const TJudgement j = Judge(*store, std::nullopt, profile);
        QCOMPARE(int(j.Item("crossload", "+12V2 deviation")->Verdict), verdict);
    }

    void WorstRipplePerRail_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("ripple");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("verdict");
        QTest::newRow("+3.3V at 50 mV") << 1 << 50 << 50.0 << int(TVerdict::Pass);
        QTest::newRow("+3.3V at 51 mV") << 1 << 51 << 50.0 << int(TVerdict::Fail);
        QTest::newRow("+5Vstb at 50 mV") << 3 << 50 << 50.0 << int(TVerdict::Pass);
        QTest::newRow("+12V1 at 120 mV") << 4 << 120 << 120.0 << int(TVerdict::Pass);
        QTest::newRow("+12V8 at 121 mV") << 11 << 121 << 120.0 << int(TVerdict::Fail);
        QTest::newRow("+12V3 not read: optional") << 6 << 0 << 120.0 << int(TVerdict::NotMeasured);
        QTest::newRow("+5V not read: present, fails") << 2 << 0 << 50.0 << int(TVerdict::Fail);
    }
    void WorstRipplePerRail()
    {
        QFETCH(int, channel);
        QFETCH(int, ripple);
        QFETCH(double, limit);
        QFETCH(int, verdict);
        auto store = EmptyStore();
        // Another rail makes the points sent.
        const int other = channel == 1 ? 4 : 1;
        // The row's ripple goes at [60][200] and 10 mV at [1][1], so the worst value is the
        // ripple. With a ripple of 0 both cells are 0 and the rail counts as not read.
        store->NoiseGrid[other][60][200] = 10;
        store->NoiseGrid[other][1][1] = 10;
        store->NoiseGrid[channel][60][200] = uint16_t(ripple);
        store->NoiseGrid[channel][1][1] = ripple ? 10 : 0;
        const TJudgement j = Judge(*store);
        const TJudgedItem rail = *j.Item("noise", LoadChannelNames[channel] + " ripple");
        // High is the limit the rail was held to: 50 mV for +3.3V, +5V and +5Vstb here, and 120 mV
        // for the +12V rails.
        QCOMPARE(*rail.High, limit);
        QCOMPARE(int(rail.Verdict), verdict);
        // A rail that was not read has no value to compare.
        if (ripple)
            QCOMPARE(*rail.Value, double(ripple));
    }

    void PwrOkWindow_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("ms");  // -1: not in the record
        QTest::addColumn<int>("verdict");
        const int pass = int(TVerdict::Pass), fail = int(TVerdict::Fail);
        QTest::newRow("unknown") << "ATX 2.x" << -1 << int(TVerdict::NotMeasured);
        // ATX 2.x accepts 100 to 500 ms inclusive, so 99 and 501 fail; ATX 3.x lowers the upper
        // end to 250 ms.
        QTest::newRow("99 ms") << "ATX 2.x" << 99 << fail;
        QTest::newRow("100 ms") << "ATX 2.x" << 100 << pass;
        QTest::newRow("500 ms") << "ATX 2.x" << 500 << pass;
        QTest::newRow("501 ms") << "ATX 2.x" << 501 << fail;
        QTest::newRow("ATX 3.x 250 ms") << "ATX 3.x" << 250 << pass;
        QTest::newRow("ATX 3.x 251 ms") << "ATX 3.x" << 251 << fail;
    }
    void PwrOkWindow()
    {
        QFETCH(QString, profile);
        QFETCH(int, ms);
        QFETCH(int, verdict);
        TCompanionRecord record;
        // -1 leaves PwrOkOnMs unset, which is judged as not measured instead of failing.
        if (ms >= 0)
            record.PwrOkOnMs = ms;
        auto store = EmptyStore();
        // Both names are shipped profiles, so the optional is dereferenced without a check.
        const TJudgement j = Judge(*store, record, *LoadLimitsProfile(profile));
        QCOMPARE(int(j.Item("pwrok", "PWR_OK on delay")->Verdict), verdict);
    }

    // On N steps, step s sits at (s + 1) / N of full load. Steps 89 and 109 of 200 are 45 % and 55
    // %, so 50 % lies halfway between 80 and 90 and gives 85. A run of 7 steps starts at 1 / 7,
    // about 14.3 %, which is already above 10 %.
    void EfficiencyOnTheLoadAxis()
    {
        // Builds a step lookup from a map: a step in the map yields its value, and any other step
        // counts as not measured.
        const auto value = [](std::map<int, double> steps) {
            return [steps](int s) -> std::optional<double> {
                auto it = steps.find(s);
                return it == steps.end() ? std::nullopt : std::optional<double>(it->second);
            };
        };
        // 200 steps: step 19 is 10 %, step 20 is 10.5 %.
        QCOMPARE(*RunValueAt(200, 10, value({{19, 70}, {20, 99}})), 70.0);
        QVERIFY(!RunValueAt(200, 10, value({{20, 99}})));  // no step at or below 10 %
        // 50 steps: the 10 % point is step 4, the 50 % point step 24, 100 % step 49.
        QCOMPARE(*RunValueAt(50, 10, value({{4, 81}, {24, 88}, {49, 86}})), 81.0);
        // On 50 steps, step 24 is 25 / 50 = 50 % and step 49 is 100 %.
        QCOMPARE(*RunValueAt(50, 50, value({{4, 81}, {24, 88}, {49, 86}})), 88.0);
        QCOMPARE(*RunValueAt(50, 100, value({{4, 81}, {24, 88}, {49, 86}})), 86.0);
        // Between two measured steps: interpolated.
        QCOMPARE(*RunValueAt(200, 50, value({{89, 80}, {109, 90}})), 85.0);
        // Beyond the last measured step: nothing, whatever came before.
        QVERIFY(!RunValueAt(200, 100, value({{19, 80}, {139, 90}})));
        // A run of 7 steps has no step at 10 %.
        QVERIFY(!RunValueAt(7, 10, value({{0, 80}, {6, 90}})));
    }

    void EightyPlusLevels_data()
    {
        QTest::addColumn<double>("acVoltage");  // negative: not known
        QTest::addColumn<Efficiencies>("efficiency");
        QTest::addColumn<int>("powerFactor");   // hundredths at every step
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("verdict");
        const int pass = int(TVerdict::Pass), fail = int(TVerdict::Fail);
        // At 115 V, Standard is met here by 80 % at 20, 50 and 100 % load; 79 % at 50 % meets no
        // level and fails.
        QTest::newRow("115 V Standard at its limits") << 115.0 << Efficiencies{70, 80, 80, 80} << 95 << "Standard" << pass;
        QTest::newRow("115 V just short of Standard") << 115.0 << Efficiencies{70, 80, 79, 80} << 95 << "none" << fail;
        QTest::newRow("115 V Bronze") << 115.0 << Efficiencies{70, 82, 85, 82} << 95 << "Bronze" << pass;
        QTest::newRow("115 V Silver") << 115.0 << Efficiencies{70, 85, 88, 85} << 95 << "Silver" << pass;
        QTest::newRow("115 V Gold") << 115.0 << Efficiencies{70, 87, 90, 87} << 95 << "Gold" << pass;
        QTest::newRow("115 V Platinum") << 115.0 << Efficiencies{70, 90, 92, 89} << 95 << "Platinum" << pass;
        // Titanium also needs the 10 % point. Without it, the same figures stop at Platinum.
        QTest::newRow("115 V Platinum without 10 % is not Titanium") << 115.0 << Efficiencies{0, 92, 94, 90} << 95
                                                                      << "Platinum" << pass;
        QTest::newRow("115 V Titanium") << 115.0 << Efficiencies{90, 92, 94, 90} << 95 << "Titanium" << pass;
        // A power factor of 0.50 denies every level, even with Titanium efficiencies; 0.90 is the
        // lowest value in this table that passes.
        QTest::newRow("power factor 0.50 earns no level") << 115.0 << Efficiencies{90, 92, 94, 90} << 50 << "none" << fail;
        QTest::newRow("power factor 0.90 passes") << 115.0 << Efficiencies{70, 87, 90, 87} << 90 << "Gold" << pass;
        QTest::newRow("power factor 0.89 fails") << 115.0 << Efficiencies{70, 87, 90, 87} << 89 << "none" << fail;
        // The table switches at 180 V: 179.9 V and unknown mains take the 115 V table, and 180 V
        // and up take the 230 V table, where the same figures earn less.
        QTest::newRow("179.9 V takes the 115 V table") << 179.9 << Efficiencies{70, 80, 80, 80} << 95 << "Standard" << pass;
        QTest::newRow("unknown mains takes the 115 V table") << -1.0 << Efficiencies{70, 82, 85, 82} << 95 << "Bronze" << pass;
        QTest::newRow("230 V: 115 V Bronze is only Standard") << 230.0 << Efficiencies{70, 82, 85, 82} << 95 << "Standard"
                                                              << pass;
        QTest::newRow("180 V takes the 230 V table") << 180.0 << Efficiencies{70, 80, 80, 80} << 95 << "none" << fail;
        QTest::newRow("230 V Gold") << 230.0 << Efficiencies{70, 90, 92, 89} << 95 << "Gold" << pass;
        QTest::newRow("230 V Platinum") << 230.0 << Efficiencies{70, 92, 94, 90} << 95 << "Platinum" << pass;
        QTest::newRow("230 V Titanium") << 230.0 << Efficiencies{90, 94, 96, 94} << 95 << "Titanium" << pass;
        // A missing load point meets no level and fails, while no run at all is not measured.
        QTest::newRow("a missing load point meets no level") << 230.0 << Efficiencies{0, 0, 96, 94} << 95 << "none" << fail;
        QTest::newRow("no run at all is not measured") << 230.0 << Efficiencies{0, 0, 0, 0} << 0 << "none"
                                                       << int(TVerdict::NotMeasured);
    }
    void EightyPlusLevels()
    {
        QFETCH(double, acVoltage);
        QFETCH(Efficiencies, efficiency);
        QFETCH(int, powerFactor);
        QFETCH(QString, level);
        QFETCH(int, verdict);
        auto store = EmptyStore();
        // Only non-zero efficiencies are written, with the row's power factor, at steps 19, 39, 99
        // and 199. The record's 200 steps places those at 10, 20, 50 and 100 % load.
        for (int i = 0; i < 4; ++i)
            if (efficiency[i]) {
                store->EfficiencyRun.ratios[Steps200[i]].efficiency = uint8_t(efficiency[i]);
                store->EfficiencyRun.ratios[Steps200[i]].powerFactor = uint8_t(powerFactor);
            }
        TCompanionRecord record;
        record.EfficiencySteps = 200;
        // A negative voltage leaves MainsVoltage unset, so the judge does not know the mains.
        if (acVoltage >= 0)
            record.MainsVoltage = acVoltage;
        const TJudgement j = Judge(*store, record);
        const TJudgedItem* item = j.Item("efficiency", "80 PLUS level");
        QVERIFY(item);
        QCOMPARE(item->TextValue, level);
        QCOMPARE(int(item->Verdict), verdict);
        // The chosen table follows the same 180 V switch as the levels.
        QCOMPARE(*j.Table, acVoltage >= 180 ? TMainsTable::Internal230VEU : TMainsTable::Internal115V);
    }

    // The shipped "ATX 2.x" profile holds the limits built into the program.
    void ShippedProfiles()
    {
        QString error;
        const std::optional<TLimitsProfile> atx2 = LoadLimitsProfile("ATX 2.x", &error);
        QVERIFY2(atx2, qPrintable(error));
        // A default-constructed profile holds the built-in limits, which the shipped ATX 2.x file
        // must repeat field by field.
        const TLimitsProfile builtIn;
        QCOMPARE(atx2->Name, builtIn.Name);
        QCOMPARE(atx2->Required, builtIn.Required);
        for (int i = 0; i < RailCount; ++i) {
            QCOMPARE(atx2->Rails[i].Name, builtIn.Rails[i].Name);
            QCOMPARE(atx2->Rails[i].Presence, builtIn.Rails[i].Presence);
            QCOMPARE(atx2->Rails[i].Nominal, builtIn.Rails[i].Nominal);
            QCOMPARE(atx2->Rails[i].TolerancePlus, builtIn.Rails[i].TolerancePlus);
            QCOMPARE(atx2->Rails[i].ToleranceMinus, builtIn.Rails[i].ToleranceMinus);
            QCOMPARE(atx2->Rails[i].Ripple, builtIn.Rails[i].Ripple);
        }
        // Beyond the rails: PWR_OK is allowed up to 500 ms, and the power factor is judged at 50
        // and 100 % load.
        QCOMPARE(atx2->PwrOkMaxMs, 500);
        QCOMPARE(atx2->PowerFactorLoads, (QList<double>{50, 100}));
        const std::optional<TLimitsProfile> atx3 = LoadLimitsProfile("ATX 3.x", &error);
        QVERIFY2(atx3, qPrintable(error));
        // ATX 3.x differs in PWR_OK (250 ms) and in +12V1 (index 3), which allows -7 / +5 %; +3.3V
        // (index 0) keeps -5 %.
        QCOMPARE(atx3->PwrOkMaxMs, 250);
        QCOMPARE(atx3->Rails[3].ToleranceMinus, 7.0);
        QCOMPARE(atx3->Rails[3].TolerancePlus, 5.0);
        QCOMPARE(atx3->Rails[0].ToleranceMinus, 5.0);
        QVERIFY(LimitsProfileNames().contains("ATX 3.x"));
        // An unknown name gives no profile and an error saying it was not found.
        QVERIFY(!LoadLimitsProfile("no such profile", &error));
        QVERIFY(error.contains("not found"));
    }

    // A profile the operator edited wrongly is refused with the key that is wrong, never read
    // half-way; keys it leaves out keep the "ATX 2.x" values.
    void AProfileIsReadWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");  // empty: read
        // Only the name and the lower tolerance of +12V1 are given; the checks below expect every
        // other value to come from ATX 2.x.
        QTest::newRow("a partial profile") << QByteArray("[Profile]\r\nName=Mine\r\n[+12V1]\r\nToleranceMinus=6\r\n") << "";
        QTest::newRow("an unknown presence") << QByteArray("[+5V]\r\nPresent=maybe\r\n") << "[+5V] Present=maybe";
        QTest::newRow("a tolerance that is no number") << QByteArray("[+3.3V]\r\nTolerancePlus=5%\r\n") << "[+3.3V] TolerancePlus=5%";
        // The expected message quotes the value in lower case, as the loader reports it.
        QTest::newRow("an unknown table") << QByteArray("[Efficiency]\r\nTable=EU\r\n") << "[Efficiency] Table=eu";
        // For the list keys only the key name is matched in the message, not the value.
        QTest::newRow("an unknown result kind") << QByteArray("[Profile]\r\nRequired=crossload,ripple\r\n") << "Required=";
        QTest::newRow("a load beyond full load") << QByteArray("[Efficiency]\r\nPowerFactorLoads=50,120\r\n") << "PowerFactorLoads=";
    }
    void AProfileIsReadWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Every line of the written profile ends in CRLF.
        QFile file(dir.filePath("mine.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        QString why;
        // A file path is accepted here, where the tests above pass a shipped profile name.
        const std::optional<TLimitsProfile> profile = LoadLimitsProfile(file.fileName(), &why);
        if (error.isEmpty()) {
            QVERIFY2(profile, qPrintable(why));
            QCOMPARE(profile->Name, QString("Mine"));
            QCOMPARE(profile->Rails[3].ToleranceMinus, 6.0);
            QCOMPARE(profile->Rails[3].TolerancePlus, 5.0);
            QCOMPARE(profile->PwrOkMaxMs, 500);
        } else {
            // On an error no profile comes back at all, and the reason quotes the offending
            // section and key.
            QVERIFY(!profile);
            QVERIFY2(why.contains(error), qPrintable(why));
        }
    }

    // Steps one store through the outcomes: nothing measured is an error, everything measured and
    // within limits passes, one value over its limit fails, and an unfinished run aborts.
    void NotMeasuredIsNoPass()
    {
        auto store = EmptyStore();
        // Nothing at all: cannot be judged.
        QCOMPARE(Judge(*store).Outcome, TOutcome::Error);
        // Every required kind measured and within limits.
        NominalPoint(*store);
        for (int k = 1; k <= 4; ++k)
            store->NoiseGrid[k][1][1] = 20;
        for (int i = 0; i < 4; ++i)
            store->EfficiencyRun.ratios[Steps200[i]] = EfficiencyPoint{95, 90};
        // With no record, PWR_OK is not measured, yet the outcome passes.
        QCOMPARE(Judge(*store).Outcome, TOutcome::Pass);
        // 121 mV on +12V1 is one over its 120 mV limit, and the 120 that follows restores the
        // pass.
        store->NoiseGrid[4][1][1] = 121;
        QCOMPARE(Judge(*store).Outcome, TOutcome::Fail);
        store->NoiseGrid[4][1][1] = 120;
        TCompanionRecord record;
        // 600 ms is past the 500 ms limit of the built-in limits, while 300 ms is inside the
        // window.
        record.PwrOkOnMs = 600;
        QCOMPARE(Judge(*store, record).Outcome, TOutcome::Fail);
        record.PwrOkOnMs = 300;
        QCOMPARE(Judge(*store, record).Outcome, TOutcome::Pass);
        // A run seen to start and not to end.
        record.Runs[int(TRunKind::Noise)].Start = QDateTime::currentDateTimeUtc();
        // A run with a start and no end outweighs every passing verdict.
        QCOMPARE(Judge(*store, record).Outcome, TOutcome::Aborted);
    }
};

TARVIK_TEST(VerdictsTest)
#include "VerdictsTest.moc"
