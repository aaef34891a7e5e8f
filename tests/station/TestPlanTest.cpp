// The plan loader: a good plan gives its steps with their fields as the start buttons send
// them; every value it cannot use is refused with the file, the step and the key named, and a
// plan with any such value gives no plan at all. The shipped example loads.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestRegistry.h"
#include "station/TestPlan.h"

namespace {
// A complete crossload step body. Good plans reuse it, and each bad-plan row changes exactly one
// of its keys with replace, so that row's error is the only one in the file.
const char* const RunSection = "Kind=crossload\nl_max_power=300\nh_max_power=1200\nt_max_power=1500\nrails_12V=2\n"
                               "psu_type=0\nTimeout=900\n";
}

// Every plan in these tests is written to the same line.ini in one temporary folder, so error
// messages start with "line.ini" and a plan without [Plan] is named "line".
class TestPlanTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Truncate makes each row replace the previous row's plan. qFatal stops the run, because a
    // file that could not be written would otherwise show up as a loader error and mislead the
    // test.
    QString Write(const QByteArray& text)
    {
        const QString path = Dir.filePath("line.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the plan");
        f.write(text);
        return path;
    }

private slots:
    void GoodPlans_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("kinds");

        // This row holds one step of each of the seven kinds, after a leading comment line.
        QTest::newRow("every kind") << QByteArray(
            "; a comment line\n[Plan]\nName=ATX line\n"
            "[Step1]\nKind=power_on\nWait=3\n"
            "[Step2]\nKind=live_check\nLoads=+3.3V:5, +5V:5, CH4:10\nSettle=1.5\n"
            "[Step3]\n") + RunSection + QByteArray(
            "[Step4]\nKind=noise\nl_max_power=300\nh_max_power=1200\nt_max_power=1500\nrails_12V=2\npsu_type=0\nTimeout=600\n"
            "[Step5]\nKind=efficiency\nsteps=200\nt_max_power=1500\nh_max_power=1200\nl_max_power=300\npsu_type=0\nTimeout=600\n"
            "[Step6]\nKind=standby\npower_5vstb=50\nsteps=200\nTimeout=300\n"
            "[Step7]\nKind=power_off\n")
            << "ATX line"
            << QStringList{"power_on", "live_check", "crossload", "noise", "efficiency", "standby", "power_off"};
        // Section names, key names and Kind values are matched in any case, CR LF line ends are
        // accepted, and without [Plan] the plan takes the file's base name.
        QTest::newRow("no [Plan]: named after the file, CR LF, any case")
            << QByteArray("[STEP1]\r\nkind=POWER_ON\r\n[step2]\r\nKIND=power_off\r\n") << "line"
            << QStringList{"power_on", "power_off"};
        // Steps are ordered by their number, not by where they stand in the file.
        QTest::newRow("steps out of order in the file")
            << QByteArray("[Step2]\nKind=power_off\n[Step1]\nKind=power_on\n") << "line"
            << QStringList{"power_on", "power_off"};
    }
    void GoodPlans()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QStringList, kinds);
        const TPlanLoad load = LoadTestPlan(Write(text));
        QVERIFY2(load.Errors.isEmpty(), qPrintable(load.Errors.join('\n')));
        QVERIFY(load.Plan);
        QCOMPARE(load.Plan->Name, name);
        QStringList got;
        // StepKindName gives back the lower-case kind names, so the list can be compared with the
        // names used in the file.
        for (const TPlanStep& s : load.Plan->Steps)
            got << StepKindName(s.Kind);
        QCOMPARE(got, kinds);
    }

    void StepValues()
    {
        const TPlanLoad load = LoadTestPlan(Write(
            QByteArray("[Step1]\nKind=live_check\nLoads=+12V1:10,+5Vstb:2\nSettle=0.5\n[Step2]\n") + RunSection +
            "[Step3]\nKind=efficiency\nsteps=50\nt_max_power=600\nh_max_power=500\nl_max_power=100\npsu_type=1\nTimeout=60\n"
            "[Step4]\nKind=standby\npower_5vstb=5\nsteps=20\nTimeout=30\n"));
        QVERIFY2(load.Plan, qPrintable(load.Errors.join('\n')));
        const auto& steps = load.Plan->Steps;
        // Loads keep their order from the file and are turned into channel numbers: here "+12V1"
        // becomes channel 4 and "+5Vstb" becomes channel 3.
        QCOMPARE(steps[0].Loads.size(), 2);
        QCOMPARE(steps[0].Loads[0].Channel, 4);
        QCOMPARE(steps[0].Loads[0].Amps, 10);
        QCOMPARE(steps[0].Loads[1].Channel, 3);
        QCOMPARE(steps[0].SettleSeconds, 0.5);
        // The fields go where the front panel holds them: ATEdit1..ATEdit7.
        QCOMPARE(steps[1].Fields, (TAutoTestTexts{"300", "1200", "1500", "2", "0", "", ""}));
        QCOMPARE(steps[1].TimeoutSeconds, 900);
        // For an efficiency step, slot 4 stays empty, psu_type takes slot 5 and steps takes slot
        // 6.
        QCOMPARE(steps[2].Fields, (TAutoTestTexts{"100", "500", "600", "", "1", "50", ""}));
        // For a standby step only the last two slots are set: steps in slot 6 and power_5vstb in
        // slot 7.
        QCOMPARE(steps[3].Fields, (TAutoTestTexts{"", "", "", "", "", "20", "5"}));
        // The first three crossload fields are padded to four digits ("300" becomes "0300"), while
        // rails and psu type go in as written.
        QCOMPARE(CrossLoadStartFrame(steps[1].Fields), QString("!ATS;0300;1200;1500;2;0;#"));
        // The standby frame puts power_5vstb before steps, each padded to four digits: "5" becomes
        // "0005" and "20" becomes "0020".
        QCOMPARE(StandbyStartFrame(steps[3].Fields), QString("!STS;0005;0020;#"));
    }

    // Each row's error only has to appear inside one of the returned messages. A message names the
    // file, then the section as it was spelt, then the key.
    void BadPlans_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");

        const QByteArray run(RunSection);
        QTest::newRow("empty file") << QByteArray() << "line.ini: holds no steps";
        QTest::newRow("unknown kind") << QByteArray("[Step1]\nKind=reboot\n")
                                      << "line.ini, [Step1] Kind: \"reboot\" is unknown (one of power_on,";
        QTest::newRow("no kind") << QByteArray("[Step1]\nWait=2\n") << "line.ini, [Step1] Kind: missing";
        QTest::newRow("gap") << QByteArray("[Step1]\nKind=power_on\n[Step3]\nKind=power_off\n")
                             << "line.ini, [Step3]: follows no [Step2]";
        // Section names are compared without case, so [step1] repeats [Step1], and the message
        // uses the second spelling.
        QTest::newRow("duplicate step") << QByteArray("[Step1]\nKind=power_on\n[step1]\nKind=power_off\n")
                                        << "line.ini, [step1]: appears twice";
        QTest::newRow("unknown section") << QByteArray("[Step1]\nKind=power_on\n[Setp2]\nKind=power_off\n")
                                         << "line.ini, [Setp2]: unknown section";
        QTest::newRow("misspelt key") << QByteArray("[Step1]\n") + QByteArray(run).replace("Timeout", "Timout")
                                      << "line.ini, [Step1] Timout: unknown key for a crossload step";
        QTest::newRow("missing timeout") << QByteArray("[Step1]\n") + QByteArray(run).replace("Timeout=900\n", "")
                                         << "line.ini, [Step1] Timeout: missing";
        QTest::newRow("zero timeout") << QByteArray("[Step1]\n") + QByteArray(run).replace("Timeout=900", "Timeout=0")
                                      << "line.ini, [Step1] Timeout: 0 is out of range";
        QTest::newRow("missing field") << QByteArray("[Step1]\n") + QByteArray(run).replace("psu_type=0\n", "")
                                       << "line.ini, [Step1] psu_type: missing";
        QTest::newRow("field not a number") << QByteArray("[Step1]\n") + QByteArray(run).replace("=1200", "=12OO")
                                            << "line.ini, [Step1] h_max_power: \"12OO\" is not a whole number of watts";
        QTest::newRow("negative field") << QByteArray("[Step1]\n") + QByteArray(run).replace("=300", "=-300")
                                        << "line.ini, [Step1] l_max_power: \"-300\" is not a whole number";
        // A value made of digits that is too large gets a range error, not a format error.
        QTest::newRow("field too wide") << QByteArray("[Step1]\n") + QByteArray(run).replace("=1500", "=15000")
                                        << "line.ini, [Step1] t_max_power: 15000 is out of range";
        QTest::newRow("rails 12") << QByteArray("[Step1]\n") + QByteArray(run).replace("rails_12V=2", "rails_12V=12")
                                  << "line.ini, [Step1] rails_12V: 12 is out of range";
        QTest::newRow("steps 0") << QByteArray("[Step1]\nKind=standby\npower_5vstb=50\nsteps=0\nTimeout=30\n")
                                 << "line.ini, [Step1] steps: 0 is out of range";
        QTest::newRow("unknown rail") << QByteArray("[Step1]\nKind=live_check\nLoads=+24V:3\n")
                                      << "line.ini, [Step1] Loads: \"+24V\" is no load channel";
        QTest::newRow("amps not whole") << QByteArray("[Step1]\nKind=live_check\nLoads=+5V:2.5\n")
                                        << "line.ini, [Step1] Loads: \"2.5\" for +5V is not a whole number of amperes";
        QTest::newRow("no colon") << QByteArray("[Step1]\nKind=live_check\nLoads=+5V 2\n")
                                  << "line.ini, [Step1] Loads: \"+5V 2\" is not rail:amperes";
        QTest::newRow("rail twice") << QByteArray("[Step1]\nKind=live_check\nLoads=+5V:2,CH2:3\n")
                                    << "line.ini, [Step1] Loads: CH2 is loaded twice";
        QTest::newRow("no loads") << QByteArray("[Step1]\nKind=live_check\nSettle=1\n")
                                  << "line.ini, [Step1] Loads: missing";
        QTest::newRow("settle not a number") << QByteArray("[Step1]\nKind=live_check\nLoads=+5V:2\nSettle=soon\n")
                                             << "line.ini, [Step1] Settle: \"soon\" is not a number of seconds";
        QTest::newRow("wait negative") << QByteArray("[Step1]\nKind=power_on\nWait=-1\n")
                                       << "line.ini, [Step1] Wait: \"-1\" is not a number of seconds";
        QTest::newRow("key of another kind") << QByteArray("[Step1]\nKind=power_off\nTimeout=5\n")
                                             << "line.ini, [Step1] Timeout: unknown key for a power_off step";
        QTest::newRow("unknown plan key") << QByteArray("[Plan]\nName=x\nOwner=me\n[Step1]\nKind=power_on\n")
                                          << "line.ini, [Plan] Owner: unknown key";
        // The first two bytes are a UTF-16 byte order mark. The length is given because the data
        // holds NUL bytes, and a plain C string would end at the first of them.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0S\0", 6) << "line.ini: cannot be read:";
    }
    // A plan may give several errors, so the row passes when any one of them contains the expected
    // text.
    void BadPlans()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const TPlanLoad load = LoadTestPlan(Write(text));
        QVERIFY(!load.Plan);
        QVERIFY(!load.Errors.isEmpty());
        bool found = false;
        for (const QString& e : load.Errors)
            found = found || e.contains(error);
        QVERIFY2(found, qPrintable(load.Errors.join('\n')));
    }

    // Every bad value is named, not only the first.
    void EveryErrorListed()
    {
        // The plan has bad values in two different steps, so the count shows that loading goes on
        // past the first bad value and past the first step.
        const TPlanLoad load = LoadTestPlan(
            Write("[Step1]\nKind=standby\npower_5vstb=x\nsteps=999\n[Step2]\nKind=live_check\nLoads=+9V:1\n"));
        QVERIFY(!load.Plan);
        QCOMPARE(load.Errors.size(), 4);
    }

    void MissingFile()
    {
        const TPlanLoad missing = LoadTestPlan(Dir.filePath("none.ini"));
        QVERIFY(!missing.Plan);
        // The full message for a missing file is the path followed by a fixed text.
        QCOMPARE(missing.Errors, QStringList{Dir.filePath("none.ini") + ": cannot be read: no such file"});
        // A folder path is refused with its own reason rather than read as an empty plan.
        const TPlanLoad folder = LoadTestPlan(Dir.path());
        QVERIFY(!folder.Plan);
        QVERIFY2(folder.Errors.value(0).endsWith("cannot be read: it is a folder"), qPrintable(folder.Errors.value(0)));
    }

    void ShippedExampleLoads()
    {
        // The example plan is loaded where it lies, so any change to it that the loader refuses
        // fails this test; it is expected to hold eight steps.
        const TPlanLoad load = LoadTestPlan(QStringLiteral(TARVIK_SOURCE_SHARE "/plans/example.ini"));
        QVERIFY2(load.Plan, qPrintable(load.Errors.join('\n')));
        QCOMPARE(load.Plan->Steps.size(), size_t(8));
    }
};

TARVIK_TEST(TestPlanTest)
#include "TestPlanTest.moc"
