// The database's record of a judged unit: who and what from the companion record first and the
// DUT block after it, the unit's times from its runs, its outcome, and item names that make one
// statistic per item and rail over a judgement the verdict rules really made.

#include <QTest>
#include <QTimeZone>
#include <map>
#include <memory>
#include <set>

#include "TestRegistry.h"
#include "autotests/ResultStore.h"
#include "report/Verdicts.h"
#include "results/JudgedRecord.h"

namespace {
// Builds a time on one fixed day in UTC, so the run times and file times compared below are exact
// whatever the machine's time zone.
QDateTime At(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 1), QTime(hour, minute), QTimeZone::utc());
}

// Sets only the uid and the time of the file; every other origin field keeps its default, so the
// record takes nothing else from it.
TRecordOrigin Origin(const QString& uid, const QDateTime& when)
{
    TRecordOrigin origin;
    origin.Uid = uid;
    origin.When = when;
    return origin;
}

// A unit with +12V1 measured at one point of the map, judged by the built-in profile.
TJudgement JudgedUnit(std::optional<TCompanionRecord> record, float volts12 = 12.0f)
{
    // The store lives for the whole run and is assigned a default one on each call, so voltages
    // set for an earlier unit never reach the next judgement.
    static const auto store = std::make_unique<TResultStore>();
    *store = TResultStore();
    // Every load channel at the map's first point reads its nominal voltage, so the channels pass;
    // channel 4 is then overwritten, and it alone carries the voltage under test.
    for (int k = 1; k <= LoadChannelCount; ++k)
        store->CrossLoadGrid[k][PointRow(0)][PointColumn(0)].voltage = NominalVoltage[k];
    store->CrossLoadGrid[4][PointRow(0)][PointColumn(0)].voltage = volts12;
    TJudgeInput in;
    in.Store = store.get();
    in.Record = std::move(record);
    // Only crossload is named as required, yet the judgement still lists items of other phases:
    // the pwrok item below comes back NOT_MEASURED with no value.
    in.Require = QStringList{"crossload"};
    in.Dut.SN = "DUT-7";
    in.Dut.Model = "FromDut-650";
    // The trailing space is deliberate: UnitFields expects the vendor "Voltaic", so building the
    // record must trim it.
    in.Dut.Vendor = "Voltaic ";
    return JudgeUnit(in);
}
} // namespace

class JudgedRecordTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a phase and an item's printed name with the key the record stores. A percent
    // load keeps its fraction, so "37.5 % load" becomes power_factor_37.5, and a name of no known
    // kind is folded into phase_name form with no rail.
    void ItemKeys_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("rail");
        QTest::newRow("a rail's deviation") << "crossload" << "+12V1 deviation" << "deviation" << "+12V1";
        QTest::newRow("-12V from the record") << "crossload" << "-12V deviation" << "deviation" << "-12V";
        QTest::newRow("a rail's ripple") << "noise" << "+3.3V ripple" << "ripple" << "+3.3V";
        QTest::newRow("efficiency at a load") << "efficiency" << "Efficiency at 50 % load" << "efficiency_50" << "";
        QTest::newRow("power factor at a load") << "efficiency" << "Power factor at 100 % load" << "power_factor_100" << "";
        QTest::newRow("a fractional load") << "efficiency" << "Power factor at 37.5 % load" << "power_factor_37.5" << "";
        QTest::newRow("the 80 PLUS level") << "efficiency" << "80 PLUS level" << "80plus_level" << "";
        QTest::newRow("the +5Vstb run") << "standby" << "+5Vstb run deviation" << "standby_deviation" << "+5Vstb";
        QTest::newRow("PWR_OK") << "pwrok" << "PWR_OK on delay" << "pwrok" << "";
        QTest::newRow("an item of another kind") << "thermal" << "Fan speed (max)" << "thermal_fan_speed_max" << "";
    }
    void ItemKeys()
    {
        QFETCH(QString, phase);
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(QString, rail);
        const TItemKey key = RecordItemKey(phase, name);
        QCOMPARE(key.Item, item);
        QCOMPARE(key.Rail, rail);
    }

    // Every item of a real judgement has a key of its own within the unit, and every value,
    // limit and verdict arrives unchanged.
    void EveryJudgedItemOnce()
    {
        // 12.7 V on +12V1 is (12.7 - 12) / 12 = 5.83 % over nominal, outside the ±5 % limit, so
        // the unit holds at least one failing item.
        const TJudgement judgement = JudgedUnit(std::nullopt, 12.7f);
        const TUnitRecord unit = UnitRecordOf(judgement, Origin(QString(), At(9, 0)));
        std::vector<const TJudgedItem*> judged;
        for (const TJudgedPhase& phase : judgement.Phases)
            for (const TJudgedItem& item : phase.Items)
                judged.push_back(&item);
        // More than 20 items shows the whole profile was judged, not just the measured channels.
        QVERIFY(judged.size() > 20);
        // Equal counts, and index i compared to index i below, mean the record keeps the
        // judgement's order: phases in turn, items in turn within each phase.
        QCOMPARE(unit.Items.size(), judged.size());
        std::set<std::pair<QString, QString>> keys;
        std::map<QString, int> perItem;
        for (size_t i = 0; i < judged.size(); ++i) {
            const TRecordItem& item = unit.Items[i];
            // insert reports false for an (item, rail) pair already seen, and the message then
            // names the duplicate.
            QVERIFY2(keys.insert({item.Item, item.Rail}).second, qPrintable(item.Item + " " + item.Rail));
            ++perItem[item.Item];
            QCOMPARE(item.Value, judged[i]->Value);
            QCOMPARE(item.Lower, judged[i]->Low);
            QCOMPARE(item.Upper, judged[i]->High);
            QCOMPARE(item.Verdict, RecordVerdictText(judged[i]->Verdict));
        }
        QCOMPARE(perItem["deviation"], 12);  // eleven load channels and -12V
        QCOMPARE(perItem["ripple"], 11);
        const auto find = [&](const QString& name, const QString& rail) -> const TRecordItem* {
            for (const TRecordItem& item : unit.Items)
                if (item.Item == name && item.Rail == rail)
                    return &item;
            return nullptr;
        };
        const TRecordItem* failing = find("deviation", "+12V1");
        QVERIFY(failing);
        QCOMPARE(failing->Verdict, QString("FAIL"));
        // The stored value is the 5.83 % worked out above, not the raw 12.7 V.
        QVERIFY(failing->Value && qAbs(*failing->Value - 5.83) < 0.01);
        QCOMPARE(failing->Lower, std::optional<double>(-5));
        QCOMPARE(failing->Upper, std::optional<double>(5));
        QVERIFY(find("deviation", "+3.3V") && find("deviation", "+3.3V")->Verdict == "PASS");
        // An item never measured keeps no value at all, rather than a stored 0.
        QVERIFY(find("pwrok", "") && find("pwrok", "")->Verdict == "NOT_MEASURED" && !find("pwrok", "")->Value);
        QCOMPARE(unit.Verdict, QString("FAIL"));
    }

    void UnitFields_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<QString>("recordSerial");
        QTest::addColumn<QString>("recordModel");
        QTest::addColumn<float>("volts12");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("verdict");
        // Serials and models given with spaces, or as blanks, test trimming: " REC-1 " is stored
        // as REC-1, and a model of two spaces counts as absent, so the DUT block's model is used.
        // At 11.0 V the rail is 8.33 % under nominal, which fails.
        QTest::newRow("no record: the DUT block") << false << "" << "" << 12.0f << "DUT-7" << "FromDut-650" << "" << "PASS";
        QTest::newRow("the record's serial and model first")
            << true << " REC-1 " << "FromRecord-750" << 12.0f << "REC-1" << "FromRecord-750" << "L1-A" << "PASS";
        QTest::newRow("a record without them: the DUT block")
            << true << "" << "  " << 12.0f << "DUT-7" << "FromDut-650" << "L1-A" << "PASS";
        QTest::newRow("a failing unit") << true << "REC-2" << "" << 11.0f << "REC-2" << "FromDut-650" << "L1-A" << "FAIL";
    }
    void UnitFields()
    {
        QFETCH(bool, withRecord);
        QFETCH(QString, recordSerial);
        QFETCH(QString, recordModel);
        QFETCH(float, volts12);
        QFETCH(QString, serial);
        QFETCH(QString, model);
        QFETCH(QString, station);
        QFETCH(QString, verdict);
        std::optional<TCompanionRecord> record;
        if (withRecord) {
            record.emplace();
            record->SerialNumber = recordSerial;
            record->Model = recordModel;
            record->Station = "L1-A";
            record->Operator = "anna";
            // Only the crossload run is known, from 9:00 to 9:20, so Started and Ended come from
            // it rather than from the 11:00 file time.
            record->Runs[int(TRunKind::CrossLoad)] = {At(9, 0), At(9, 20), {}};
        }
        TRecordOrigin origin;
        origin.Uid = "u-1";
        origin.When = At(11, 0);
        origin.DataFile = "/archive/u.dat";
        const TUnitRecord unit = UnitRecordOf(JudgedUnit(record, volts12), origin);
        QCOMPARE(unit.Uid, QString("u-1"));
        QCOMPARE(unit.Serial, serial);
        QCOMPARE(unit.Model, model);
        QCOMPARE(unit.Vendor, QString("Voltaic"));
        QCOMPARE(unit.Station, station);
        QCOMPARE(unit.Operator, withRecord ? QString("anna") : QString());
        QCOMPARE(unit.Verdict, verdict);
        // The profile name comes from the built-in profile that JudgeUnit used, not from the
        // record.
        QCOMPARE(unit.LimitsProfile, QString("ATX 2.x"));
        QCOMPARE(unit.DataFile, QString("/archive/u.dat"));
        // The runs' times when the record knows them, the file's time otherwise.
        QCOMPARE(unit.Started, withRecord ? At(9, 0) : At(11, 0));
        QCOMPARE(unit.Ended, withRecord ? At(9, 20) : At(11, 0));
    }

    void TimesOfTheRuns_data()
    {
        // The loop in TimesOfTheRuns reads runs[2 * r] and runs[2 * r + 1] for every run kind, so
        // each row must hold two entries per kind.
        QTest::addColumn<QList<QDateTime>>("runs");  // start, end of crossload, noise, efficiency, standby
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QDateTime>("ended");
        const QDateTime none;
        // Starts are 9:30, 9:00 and 10:00, so the earliest, 9:00, begins the unit; ends are 9:50,
        // 9:20 and 10:05, so 10:05 ends it.
        QTest::newRow("the earliest start, the latest end")
            << QList<QDateTime>{At(9, 30), At(9, 50), At(9, 0), At(9, 20), none, none, At(10, 0), At(10, 5)} << At(9, 0)
            << At(10, 5);
        QTest::newRow("a run not seen to end: the file's time ends it")
            << QList<QDateTime>{At(9, 0), none, none, none, none, none, none, none} << At(9, 0) << At(11, 0);
        // A lone end at 9:40 serves as both the start and the end; the file's 11:00 is not used.
        QTest::newRow("only an end known") << QList<QDateTime>{none, At(9, 40), none, none, none, none, none, none}
                                           << At(9, 40) << At(9, 40);
        QTest::newRow("no run known: the file's time")
            << QList<QDateTime>{none, none, none, none, none, none, none, none} << At(11, 0) << At(11, 0);
    }
    void TimesOfTheRuns()
    {
        QFETCH(QList<QDateTime>, runs);
        QFETCH(QDateTime, started);
        QFETCH(QDateTime, ended);
        TCompanionRecord record;
        for (int r = 0; r < RunKindCount; ++r)
            record.Runs[r] = {runs[2 * r], runs[2 * r + 1], {}};
        TRecordOrigin origin;
        origin.When = At(11, 0);
        // The origin has no uid, and the check below shows UnitRecordOf then supplies one of its
        // own.
        const TUnitRecord unit = UnitRecordOf(JudgedUnit(record), origin);
        QCOMPARE(unit.Started, started);
        QCOMPARE(unit.Ended, ended);
        QVERIFY(!unit.Uid.isEmpty());
    }

    // Every row is compared with the uid of file "abc" and record "{}". The two rows that move
    // bytes between file and record show the uid is not taken from the plain joined bytes.
    void UidOfAResultFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("sameAsFirst");  // as the uid of "abc" with the record "{}"
        QTest::newRow("the same bytes") << QByteArray("abc") << QByteArray("{}") << true;
        QTest::newRow("another file") << QByteArray("abd") << QByteArray("{}") << false;
        QTest::newRow("another record") << QByteArray("abc") << QByteArray("{ }") << false;
        QTest::newRow("no record") << QByteArray("abc") << QByteArray() << false;
        QTest::newRow("bytes moved from file to record") << QByteArray("ab") << QByteArray("c{}") << false;
        QTest::newRow("a record's bytes at the file's end") << QByteArray("abc\nrecord\n{}") << QByteArray() << false;
    }
    void UidOfAResultFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, record);
        QFETCH(bool, sameAsFirst);
        // Computing the uid twice from the same bytes must give the same text, always beginning
        // "file-".
        const QString uid = ResultFileUid(file, record);
        QCOMPARE(uid == ResultFileUid("abc", "{}"), sameAsFirst);
        QCOMPARE(uid, ResultFileUid(file, record));
        QVERIFY(uid.startsWith("file-"));
    }

    // A unit that cannot be judged is still one record, with no items.
    void ErrorUnit()
    {
        // A judge input with only an input error and no store: the unit is judged ERROR, and with
        // no runs it takes its start from the origin's 8:00.
        TJudgeInput in;
        in.InputErrors << "cannot open x.dat";
        const TUnitRecord unit = UnitRecordOf(JudgeUnit(in), Origin("u-2", At(8, 0)));
        QCOMPARE(unit.Verdict, QString("ERROR"));
        QVERIFY(unit.Items.empty());
        QCOMPARE(unit.Started, At(8, 0));
    }
};

TARVIK_TEST(JudgedRecordTest)
#include "JudgedRecordTest.moc"
