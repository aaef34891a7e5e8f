// The companion record beside each result file: Save Data writes what the session measured,
// Load Data reads it back (or knows nothing without it), a report of a loaded file takes no live
// value from the stand, and the window's judgement of a file is the command-line tool's, byte for
// byte. A new efficiency run clears the steps of the one before when the stand acknowledges it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <optional>

#include "ResultFileBytes.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "autotests/CompanionRecord.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"
#include "link/Dispatcher.h"
#include "report/JudgementJson.h"
#include "report/TestReport.h"
#include "ui/MainForm.h"

using namespace ResultBytes;

namespace {
// Nominal rails, ripple, and an efficiency run at 10/20/50/100 % of 200 steps.
QByteArray UnitFile()
{
    QByteArray file(1323754, '\0');
    const float nominal[5] = {0, 3.3f, 5.0f, 5.0f, 12.0f};
    for (int k = 1; k <= 4; ++k) {
        PutFloat(file, CrossLoadOffset(k, 0), nominal[k]);
        PutWord(file, NoiseOffset(k, 0), 20);
    }
    for (int s : {19, 39, 99, 199}) {
        file[1320000 + 2 * s] = char(95);
        file[1320000 + 2 * s + 1] = char(s == 19 ? 80 : 88);
    }
    return file;
}
} // namespace

class CompanionRecordTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

    void Save(const QString& path)
    {
        Fixture->Dialogs.AnswerFile(path);
        MForm->bKHXSave->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("SaveFile"));
    }
    void Load(const QString& path)
    {
        Fixture->Dialogs.AnswerFile(path);
        MForm->bKHXLoad->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("OpenFile"));
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    void SaveDataWritesTheRecordOfTheSession()
    {
        TMForm& form = Fixture->Open();
        AppSettings.DutDescription.SN = "SN7";
        AppSettings.DutDescription.Model = "ATX-650";
        AppSettings.DutDescription.LimitsProfile = "ATX 3.x";
        AppSettings.Station = "Line 2";
        AppSettings.Operator = "Ann";
        DispatchFrame("!TN;180;#");
        DispatchFrame("!MVC;230.5;1.2;50;276;#");
        DispatchFrame("!VC;11;11.9;0;0;0;#");
        form.ATEdit[6]->setText("50");
        form.ATEdit[3]->setText("600");
        DispatchFrame("!FAMS;#");
        DispatchFrame("!FAM;4;95;85;30;1000;1000;#");
        DispatchFrame("!FAE;#");
        Save(Fixture->Path("unit"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{DescribeDialog("Message", ApplicationTitle(), "Data successfully saved.")});
        QCOMPARE(Fixture->ReadFile("unit.dat").size(), 1323754);

        const QJsonObject record = QJsonDocument::fromJson(Fixture->ReadFile("unit.json")).object();
        QCOMPARE(record.value("serial_number").toString(), QString("SN7"));
        QCOMPARE(record.value("model").toString(), QString("ATX-650"));
        QCOMPARE(record.value("limits_profile").toString(), QString("ATX 3.x"));
        QCOMPARE(record.value("station").toString(), QString("Line 2"));
        QCOMPARE(record.value("operator").toString(), QString("Ann"));
        QCOMPARE(record.value("pwr_ok_on_ms").toInt(), 180);
        QCOMPARE(record.value("mains_voltage_v").toDouble(), 230.5);
        QCOMPARE(record.value("minus12_voltage_v").toDouble(), -11.9);
        const QJsonObject efficiency = record.value("runs").toObject().value("efficiency").toObject();
        QCOMPARE(efficiency.value("steps").toInt(), 50);
        QCOMPARE(efficiency.value("total_power_w").toDouble(), 600.0);
        QVERIFY(efficiency.value("start").isString() && efficiency.value("end").isString());
        // The auto-testing fields as they stood at the start: the scales of the run's graphs.
        QCOMPARE(efficiency.value("fields").toArray().size(), 7);
        QCOMPARE(efficiency.value("fields").toArray()[5].toString(), QString("50"));
        QCOMPARE(efficiency.value("fields").toArray()[2].toString(), QString("600"));
        QVERIFY(record.value("runs").toObject().value("noise").toObject().value("start").isNull());

        // Read back by Load Data, even with another stand's values live by then.
        ResetResultRecord();
        Load(Fixture->Path("unit.dat"));
        QVERIFY(Fixture->Dialogs.TakeAll().isEmpty());
        QVERIFY(ResultRecordFromFile && ResultRecordRead);
        DispatchFrame("!TN;600;#");
        const std::optional<TCompanionRecord> loaded = RecordOfResultsInMemory();
        QVERIFY(loaded);
        QCOMPARE(*loaded->PwrOkOnMs, 180);
        QCOMPARE(*loaded->EfficiencySteps, 50);
        QCOMPARE(loaded->Station, QString("Line 2"));
    }

    // A file without its record: what the record would say is unknown, never the live stand's.
    // The window's JSON judgement is the tool's, byte for byte.
    void AReportOfALoadedFileIsAReportOfThatFile()
    {
        Fixture->Open();
        Fixture->WriteFile("alone.dat", UnitFile());
        DispatchFrame("!TN;600;#");
        DispatchFrame("!MVC;230.5;1.2;50;276;#");
        Load(Fixture->Path("alone.dat"));
        QVERIFY(Fixture->Dialogs.TakeAll().isEmpty());
        DispatchFrame("!TN;700;#");
        const TReportContent content = CollectReport();
        const TJudgement& j = content.Judgement;
        QVERIFY(!j.Record);
        QCOMPARE(j.Item("pwrok", "PWR_OK on delay")->Verdict, TVerdict::NotMeasured);
        QVERIFY(!j.Mains);
        QCOMPARE(*j.Table, TMainsTable::Internal115V);

        QProcess tool;
        tool.start(TARVIK_REPORT, {Fixture->Path("alone.dat"), "--json", "-"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.readAllStandardOutput(), JudgementJson(j));

        // The same with its record beside it.
        Fixture->WriteFile("alone.json", "{\"format\": \"tarvik-companion-record\", \"version\": 1, \"pwr_ok_on_ms\": 260,"
                                         " \"mains_voltage_v\": 231, \"limits_profile\": \"ATX 3.x\", \"runs\": {\"efficiency\":"
                                         " {\"steps\": 200, \"start\": \"2026-12-01T10:00:00Z\", \"end\": \"2026-12-01T10:05:00Z\"}}}");
        Load(Fixture->Path("alone.dat"));
        QVERIFY(Fixture->Dialogs.TakeAll().isEmpty());
        const TJudgement withRecord = CollectReport().Judgement;
        QCOMPARE(withRecord.ProfileName, QString("ATX 3.x"));
        QCOMPARE(withRecord.Item("pwrok", "PWR_OK on delay")->Verdict, TVerdict::Fail);
        QCOMPARE(*withRecord.Table, TMainsTable::Internal230VEU);
        tool.start(TARVIK_REPORT, {Fixture->Path("alone.dat"), "--json", "-"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(tool.readAllStandardOutput(), JudgementJson(withRecord));

        // A record that cannot be read is said so, and is no record.
        Fixture->WriteFile("alone.json", "{\"format\": \"tarvik-companion-record\", \"pwr_ok_on_ms\": 2");
        Load(Fixture->Path("alone.dat"));
        const QStringList dialogs = Fixture->Dialogs.TakeAll();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY2(dialogs[0].contains("could not be read") && dialogs[0].contains("alone.json"), qPrintable(dialogs[0]));
        QVERIFY(!CollectReport().Judgement.Record);
    }

    // The run just made takes its live values from the session's record.
    void AReportOfTheRunJustMadeHasItsLiveValues()
    {
        Fixture->Open();
        DispatchFrame("!TN;600;#");
        DispatchFrame("!VC;11;13.5;0;0;0;#");
        const TJudgement j = CollectReport().Judgement;
        QCOMPARE(*j.Item("pwrok", "PWR_OK on delay")->Value, 600.0);
        QCOMPARE(j.Item("pwrok", "PWR_OK on delay")->Verdict, TVerdict::Fail);
        QCOMPARE(j.Item("crossload", "-12V deviation")->Verdict, TVerdict::Fail);
    }

    // The report draws a loaded run to its own scales, not to the fields on the front panel.
    void TheReportsGraphsTakeTheScalesOfTheirRun()
    {
        TMForm& form = Fixture->Open();
        Fixture->WriteFile("unit.dat", UnitFile());
        QStringList fields = {"300", "1200", "600", "0", "0", "200", "25"};
        QJsonObject runs{{"efficiency", QJsonObject{{"steps", 200}, {"fields", QJsonArray::fromStringList(fields)}}}};
        Fixture->WriteFile("unit.json", QJsonDocument(QJsonObject{{"format", "tarvik-companion-record"}, {"runs", runs}}).toJson());
        for (int f = 1; f <= 7; ++f)
            form.ATEdit[f]->setText(f == 3 ? "1500" : fields[f - 1]);
        Load(Fixture->Path("unit.dat"));
        QVERIFY(Fixture->Dialogs.TakeAll().isEmpty());
        const TReportContent content = CollectReport();
        const QList<TReportGraph> own = PaintReportGraphs(&content.Judgement);
        QCOMPARE(form.ATEdit[3]->text(), QString("1500"));  // the front panel as it was

        const auto efficiencyGraph = [](const QList<TReportGraph>& graphs) {
            for (const TReportGraph& graph : graphs)
                if (graph.Caption == "PFC / efficiency")
                    return graph.Bitmap;
            return QImage();
        };
        const QImage atOwnScale = efficiencyGraph(own);
        QVERIFY(!atOwnScale.isNull());
        QVERIFY(atOwnScale != efficiencyGraph(PaintReportGraphs(nullptr)));  // drawn to 1500 W
        form.ATEdit[3]->setText("600");
        QCOMPARE(efficiencyGraph(PaintReportGraphs(nullptr)), atOwnScale);
    }

    void ANewEfficiencyRunClearsTheOneBefore()
    {
        TMForm& form = Fixture->Open();
        form.ATEdit[6]->setText("200");
        DispatchFrame("!FAMS;#");
        for (int s = 0; s < 200; ++s)
            DispatchFrame(QString("!FAM;%1;95;90;30;1000;1000;#").arg(s));
        DispatchFrame("!FAE;#");
        form.ATEdit[6]->setText("50");
        DispatchFrame("!FAM;3;96;91;30;1000;1000;#");  // before the acknowledgement: kept
        QCOMPARE(ResultStore.EfficiencyRun.ratios[120].efficiency, uint8_t(90));
        DispatchFrame("!FAMS;#");
        QCOMPARE(ResultStore.EfficiencyRun.ratios[120].efficiency, uint8_t(0));
        QCOMPARE(ResultStore.EfficiencyRun.ratios[3].efficiency, uint8_t(0));
        QCOMPARE(ResultStore.EfficiencyRun.thermal[120].fan1Speed, uint16_t(0));
        DispatchFrame("!FAM;4;95;85;30;1000;1000;#");
        QCOMPARE(ResultStore.EfficiencyRun.ratios[4].efficiency, uint8_t(85));
        QCOMPARE(*ResultRecord.EfficiencySteps, 50);
    }
};

TARVIK_TEST(CompanionRecordTest)
#include "CompanionRecordTest.moc"
