// The same unit, tested once from the window's Station page ("Run plan" for a scanned serial
// number) and once by tarvik-run, on the same simulated stand started with the same seed: the
// two JSON judgements agree item for item - name, units, value, limits, source, note, verdict
// and outcome of every measurement, each phase's outcome, the overall outcome and its details,
// the unit and the settings it was judged by. The simulator's readings follow from the seed and
// the question asked, not from when it is asked, so the two programs see the same values even
// though they poll at their own moments.
//
// Left out, because they differ between any two runs and say nothing about the unit: the
// start and end times (of the run and of each phase), and the station's name, operator and
// program version in the companion record, which belong to whoever ran it.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <optional>
#include <unistd.h>

#include "SimulatedProduct.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/ProgramState.h"
#include "ui/StationPage.h"

namespace {

const QByteArray LinePlan = "[Plan]\r\nName=Short line check\r\n"
                            "[Step1]\r\nKind=power_on\r\nWait=5\r\n"
                            "[Step2]\r\nKind=live_check\r\nLoads=+3.3V:2, +12V1:2\r\nSettle=0.5\r\n"
                            "[Step3]\r\nKind=crossload\r\nl_max_power=100\r\nh_max_power=400\r\nt_max_power=500\r\n"
                            "rails_12V=2\r\npsu_type=0\r\nTimeout=300\r\n"
                            "[Step4]\r\nKind=efficiency\r\nsteps=20\r\nt_max_power=500\r\nh_max_power=400\r\n"
                            "l_max_power=100\r\npsu_type=0\r\nTimeout=300\r\n"
                            "[Step5]\r\nKind=standby\r\npower_5vstb=15\r\nsteps=20\r\nTimeout=300\r\n"
                            "[Step6]\r\nKind=power_off\r\n";

const QByteArray Settings = "[General]\r\nEFC_PFC_Test=1\r\n[Connection]\r\nPort=1\r\n"
                            "[PSU]\r\nVendor=Sim\r\nModel=SIM-500\r\nLimitsProfile=Simulated line product\r\n";

QString Compact(const QJsonValue& value)
{
    const QJsonDocument doc = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// A JSON judgement as lines to compare, one per phase and one per measurement, without the
// fields that belong to the moment or the person rather than to the unit.
QStringList Items(const QByteArray& json)
{
    const QJsonObject judgement = QJsonDocument::fromJson(json).object();
    QJsonObject metadata = judgement.value("metadata").toObject();
    for (const char* personal : {"operator", "recorded_by_version"})
        metadata.remove(personal);
    QStringList items{"outcome " + judgement.value("outcome").toString(),
                      "dut " + judgement.value("dut_id").toString(),
                      "details " + Compact(judgement.value("outcome_details")),
                      "metadata " + Compact(metadata)};
    for (const QJsonValue& value : judgement.value("phases").toArray()) {
        QJsonObject phase = value.toObject();
        const QJsonObject measurements = phase.take("measurements").toObject();
        phase.remove("start_time_millis");
        phase.remove("end_time_millis");
        const QString name = phase.value("name").toString();
        items << name + ' ' + Compact(phase);
        for (auto it = measurements.begin(); it != measurements.end(); ++it)
            items << name + '/' + it.key() + ' ' + Compact(it.value());
    }
    return items;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class RunnerMatchesWindowTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;
    std::unique_ptr<QProcess> Simulator;

    void StartStand()
    {
        StopStand();
        Simulator = std::make_unique<QProcess>();
        Simulator->start(TARVIK_STAND_SIM, QStringList{"--unpaced", "--seed", "31", "--pwrok-ms", "200", "--link",
                                                      Fixture->Path("dev/COM1")});
        if (!Simulator->waitForStarted(5000) || !Simulator->waitForReadyRead(10000))
            qFatal("the simulator did not start");
    }
    void StopStand()
    {
        if (Simulator && Simulator->state() != QProcess::NotRunning) {
            Simulator->terminate();
            Simulator->waitForFinished(10000);
        }
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup()
    {
        TARVIK_FINISH_WINDOW(Fixture);
        StopStand();
        Simulator.reset();
    }

    void TheSameUnitGetsTheSameJudgement()
    {
        Fixture->WriteFile("settings.ini", Settings);
        QDir().mkpath(Fixture->Path("limits"));
        QDir().mkpath(Fixture->Path("plans"));
        Fixture->WriteFile("limits/Simulated line product.ini", SimulatedProductLimits("crossload,efficiency"));
        Fixture->WriteFile("plans/short.ini", LinePlan);

        // The window: the Station page, a scanned serial number.
        TMForm& form = Fixture->Open();
        auto* page = form.findChild<TStationPage*>();
        QVERIFY(page);
        page->SetTickMs(20);
        form.PC->setCurrentWidget(page);
        StartStand();
        form.bConnect->click();
        QVERIFY(QTest::qWaitFor([] { return StandIdentified; }, 10000));
        auto* serial = form.findChild<QLineEdit*>("StationSerialEdit");
        auto* verdict = form.findChild<QLabel*>("StationVerdictLabel");
        serial->setFocus();
        QTest::keyClicks(serial, "PSU-0042");
        QTest::keyClick(serial, Qt::Key_Return);
        QCOMPARE(verdict->text(), QString("TESTING"));
        QVERIFY(QTest::qWaitFor([&] { return verdict->text() != "TESTING"; }, 240000));
        const QStringList archived = QDir(Fixture->Path("archive")).entryList({"PSU-0042_*.judgement.json"}, QDir::Files);
        QCOMPARE(archived.size(), 1);
        const QByteArray byWindow = ReadAll(Fixture->Path("archive/" + archived.first()));
        form.bDisconnect->click();

        // tarvik-run, from the same program folder, on a stand started afresh with the same seed.
        StartStand();
        const QString runner = Fixture->Path("tarvik-run");
        QVERIFY(::link(TARVIK_RUN, QFile::encodeName(runner).constData()) == 0 || QFile::copy(TARVIK_RUN, runner));
        QProcess tool;
        tool.start(runner, {"--port", "1", "--plan", "short", "--serial", "PSU-0042", "--json", Fixture->Path("runner.json")});
        QVERIFY(tool.waitForFinished(240000));
        const QByteArray byRunner = ReadAll(Fixture->Path("runner.json"));
        QVERIFY2(!byRunner.isEmpty(), tool.readAllStandardError().constData());

        const QStringList window = Items(byWindow), run = Items(byRunner);
        QVERIFY(window.size() > 20);
        QVERIFY(window.filter(QRegularExpression("\"measured_value\":-?[0-9]")).size() > 20);  // values, not only verdicts
        QCOMPARE(run, window);
        QCOMPARE(tool.exitCode(), window.first() == "outcome PASS" ? 0 : 1);
    }
};

TARVIK_TEST(RunnerMatchesWindowTest)
#include "RunnerMatchesWindowTest.moc"
