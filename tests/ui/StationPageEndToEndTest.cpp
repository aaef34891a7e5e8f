// The Station page against the simulated stand over a pseudo-terminal: units scanned into the
// serial field as a barcode scanner types them (keys, then Enter) each run the whole plan, end
// with their verdict on the page, their four files in the archive folder and their record in
// the results database; a unit the stand shows with a rail off its voltage fails; a line lost
// in the middle of a run stops the plan with the step and the reason, the unit is recorded as
// not completed, and the next unit runs once the stand is connected again.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <optional>

#include "SimulatedProduct.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/AppSettings.h"
#include "core/AppPaths.h"
#include "core/ProgramState.h"
#include "results/RecordQueue.h"
#include "results/ResultsDb.h"
#include "station/UnitEnd.h"
#include "ui/MainForm.h"
#include "ui/StationPage.h"

namespace {

// Every kind of step, with fields small enough for a short test.
const QByteArray LinePlan = "[Plan]\r\nName=Short line check\r\n"
                            "[Step1]\r\nKind=power_on\r\nWait=5\r\n"
                            "[Step2]\r\nKind=live_check\r\nLoads=+3.3V:2, +12V1:2\r\nSettle=0.5\r\n"
                            "[Step3]\r\nKind=crossload\r\nl_max_power=100\r\nh_max_power=400\r\nt_max_power=500\r\n"
                            "rails_12V=2\r\npsu_type=0\r\nTimeout=300\r\n"
                            "[Step4]\r\nKind=noise\r\nl_max_power=100\r\nh_max_power=400\r\nt_max_power=500\r\n"
                            "rails_12V=2\r\npsu_type=0\r\nTimeout=300\r\n"
                            "[Step5]\r\nKind=efficiency\r\nsteps=20\r\nt_max_power=500\r\nh_max_power=400\r\n"
                            "l_max_power=100\r\npsu_type=0\r\nTimeout=300\r\n"
                            "[Step6]\r\nKind=standby\r\npower_5vstb=15\r\nsteps=20\r\nTimeout=300\r\n"
                            "[Step7]\r\nKind=power_off\r\n";

const QByteArray Settings = "[General]\r\nEFC_PFC_Test=1\r\n[PSU]\r\nVendor=Sim\r\nModel=SIM-500\r\n"
                            "LimitsProfile=Simulated line product\r\n";

// A cross-load run sends 12,000 points: a line that goes after this many frames goes in its middle.
const QString FramesIntoTheCrossLoad = "6000";

} // namespace

class StationPageEndToEndTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;
    std::unique_ptr<QProcess> Simulator;

    // A new stand on the line (the program lets go of the old one first, as an engineer would).
    void StartStand(const QStringList& options = {})
    {
        if (Fixture->Window() && Connected)
            Fixture->Window()->bDisconnect->click();
        StopStand();
        Simulator = std::make_unique<QProcess>();
        Simulator->start(TARVIK_STAND_SIM, QStringList{"--unpaced", "--seed", "23", "--pwrok-ms", "200", "--link",
                                                      Fixture->Path("dev/COM1")} + options);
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

    // The window on the Station page, connected to the stand.
    TStationPage& Open()
    {
        Fixture->WriteFile("settings.ini", Settings);
        QDir().mkpath(Fixture->Path("plans"));
        QDir().mkpath(Fixture->Path("limits"));
        Fixture->WriteFile("limits/Simulated line product.ini", SimulatedProductLimits("crossload,noise,efficiency"));
        Fixture->WriteFile("plans/short.ini", LinePlan);
        TMForm& form = Fixture->Open();
        auto* page = form.findChild<TStationPage*>();
        if (!page)
            qFatal("no Station page");
        form.PC->setCurrentWidget(page);
        return *page;
    }
    bool Connect()
    {
        Fixture->Window()->bConnect->click();
        return QTest::qWaitFor([] { return StandIdentified; }, 10000);
    }

    template <class T> T* Find(const char* name) { return Fixture->Window()->findChild<T*>(QString::fromLatin1(name)); }

    // A scanner: the label's characters, then Enter. Waits for the unit's verdict.
    QString Scan(const QString& serial)
    {
        auto* serialEdit = Find<QLineEdit>("StationSerialEdit");
        auto* verdict = Find<QLabel>("StationVerdictLabel");
        serialEdit->setFocus();
        QTest::keyClicks(serialEdit, serial);
        QTest::keyClick(serialEdit, Qt::Key_Return);
        if (verdict->text() != "TESTING")
            return QStringLiteral("not started: ") + Find<QLabel>("StationMessageLabel")->text();
        if (!QTest::qWaitFor([&] { return verdict->text() != "TESTING"; }, 240000))
            return QStringLiteral("no verdict: ") + Find<QLabel>("StationStepLabel")->text();
        // What the page says beside the verdict, for a failing comparison to show.
        auto* failing = Find<QListWidget>("StationFailingList");
        for (int i = 0; i < failing->count(); ++i)
            qInfo("%s: %s", qPrintable(serial), qPrintable(failing->item(i)->text()));
        if (!Find<QLabel>("StationMessageLabel")->text().isEmpty())
            qInfo("%s: %s", qPrintable(serial), qPrintable(Find<QLabel>("StationMessageLabel")->text()));
        return verdict->text();
    }

    TResultsDb Database() const
    {
        TResultsDbSettings settings;
        settings.SqliteFile = ResultsDatabasePath();
        return TResultsDb(settings);
    }

    QStringList Archived(const QString& pattern) const
    {
        return QDir(ArchiveDir()).entryList({pattern}, QDir::Files, QDir::Name);
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup()
    {
        TARVIK_FINISH_WINDOW(Fixture);
        StopStand();
        Simulator.reset();
    }

    void ThreeScannedUnitsTwoPass()
    {
        TStationPage& page = Open();
        page.SetTickMs(20);
        auto* failing = Find<QListWidget>("StationFailingList");

        StartStand();
        QVERIFY(Connect());
        QCOMPARE(Scan("PSU-0001"), QString("PASS"));
        QCOMPARE(failing->count(), 0);
        QVERIFY2(Find<QLabel>("StationFilesLabel")->text().contains("PSU-0001_"), qPrintable(Find<QLabel>("StationFilesLabel")->text()));

        // The second unit's +12V1 sits 1.5 V high.
        StartStand({"--rail-offset", "4:1.5"});
        QVERIFY(Connect());
        QCOMPARE(Scan("PSU-0002"), QString("FAIL"));
        QStringList items;
        for (int i = 0; i < failing->count(); ++i)
            items << failing->item(i)->text();
        QVERIFY2(items.join('\n').contains("+12V1"), qPrintable(items.join('\n')));
        QVERIFY2(!items.join('\n').contains("+3.3V"), qPrintable(items.join('\n')));

        StartStand();
        QVERIFY(Connect());
        QCOMPARE(Scan("PSU-0003"), QString("PASS"));
        QCOMPARE(Find<QLineEdit>("StationSerialEdit")->text(), QString());

        QCOMPARE(Archived("PSU-000?_*.dat").size(), 3);
        QCOMPARE(Archived("PSU-000?_*.json").size(), 6);  // companion records and judgements
        QCOMPARE(Archived("PSU-000?_*.judgement.json").size(), 3);
        QCOMPARE(Archived("PSU-000?_*.pdf").size(), 3);
        TResultsDb db = Database();
        db.Open();
        const std::vector<TUnitSummary> units = db.Units(TResultsFilter());
        QCOMPARE(units.size(), size_t(3));
        QStringList verdicts;
        for (const TUnitSummary& u : units)
            verdicts << u.Serial + ' ' + u.Verdict;
        verdicts.sort();
        QCOMPARE(verdicts, QStringList({"PSU-0001 PASS", "PSU-0002 FAIL", "PSU-0003 PASS"}));
        const TYield yield = db.Yield(TResultsFilter());
        QCOMPARE(yield.Units, 3);
        QCOMPARE(yield.Passed, 2);
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    void LineLostInARunIsRecordedAndTheNextUnitRuns()
    {
        TStationPage& page = Open();
        page.SetTickMs(20);
        StartStand({"--hangup-after-frames", FramesIntoTheCrossLoad});
        QVERIFY(Connect());
        QCOMPARE(Scan("PSU-0100"), QString("NOT COMPLETED"));
        const QString message = Find<QLabel>("StationMessageLabel")->text();
        QVERIFY2(message.contains("Step 3 of 7 (crossload): the line to the stand was lost"), qPrintable(message));
        QVERIFY(Find<QPushButton>("bRunPlan")->isEnabled());
        QVERIFY(!Fixture->Dialogs.TakeAll().isEmpty());  // the lost line's own message

        // Connected again, the next unit runs.
        StartStand();
        QVERIFY(Connect());
        QCOMPARE(Scan("PSU-0101"), QString("PASS"));

        QCOMPARE(Archived("PSU-010?_*.dat").size(), 2);
        TResultsDb db = Database();
        db.Open();
        QStringList verdicts;
        for (const TUnitSummary& u : db.Units(TResultsFilter()))
            verdicts << u.Serial + ' ' + u.Verdict;
        verdicts.sort();
        QCOMPARE(verdicts, QStringList({"PSU-0100 ABORTED", "PSU-0101 PASS"}));
        QCOMPARE(db.Yield(TResultsFilter()).Passed, 1);
    }

    // "Stop plan" ends the plan after the step under way: the unit is archived and recorded as
    // not completed, and the page is ready for the next one.
    void StopPlanEndsTheUnitNotCompleted()
    {
        TStationPage& page = Open();
        page.SetTickMs(20);
        StartStand();
        QVERIFY(Connect());
        auto* serialEdit = Find<QLineEdit>("StationSerialEdit");
        serialEdit->setFocus();
        QTest::keyClicks(serialEdit, "PSU-0200");
        QTest::keyClick(serialEdit, Qt::Key_Return);
        auto* step = Find<QLabel>("StationStepLabel");
        QVERIFY(QTest::qWaitFor([&] { return step->text().startsWith("Step 2 of 7"); }, 60000));
        Find<QPushButton>("bStopPlan")->click();
        auto* verdict = Find<QLabel>("StationVerdictLabel");
        QVERIFY(QTest::qWaitFor([&] { return verdict->text() != "TESTING"; }, 120000));
        QCOMPARE(verdict->text(), QString("NOT COMPLETED"));
        QVERIFY2(step->text().startsWith("Plan stopped"), qPrintable(step->text()));
        QVERIFY(Find<QPushButton>("bRunPlan")->isEnabled());
        QVERIFY(!Find<QPushButton>("bStopPlan")->isEnabled());

        QCOMPARE(Archived("PSU-0200_*.pdf").size(), 1);
        TResultsDb db = Database();
        db.Open();
        const std::vector<TUnitSummary> units = db.Units(TResultsFilter());
        QCOMPARE(units.size(), size_t(1));
        QCOMPARE(units[0].Verdict, QString("ABORTED"));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    // Records an earlier session left queued go to the database when the program starts.
    void QueuedRecordsAreSentAtStart()
    {
        TUnitRecord record;
        record.Uid = NewRecordUid();
        record.Serial = "PSU-0300";
        record.Verdict = "PASS";
        record.Started = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        record.Ended = record.Started.addSecs(60);
        TRecordQueue(StationPlacesFromSettings().QueueFolder).Add(record);
        Open();
        QVERIFY(QTest::qWaitFor([] { return TRecordQueue(StationPlacesFromSettings().QueueFolder).Waiting() == 0; }, 20000));
        TResultsDb db = Database();
        db.Open();
        const std::vector<TUnitSummary> units = db.Units(TResultsFilter());
        QCOMPARE(units.size(), size_t(1));
        QCOMPARE(units[0].Serial, QString("PSU-0300"));
    }

    // What the engineer types is in use at once, survives a look at another page, and is saved to
    // settings.ini with "Save station settings" (never a password).
    void StationFieldsAreUsedAndSaved()
    {
        TStationPage& page = Open();
        TMForm& form = *Fixture->Window();
        auto* operatorEdit = Find<QLineEdit>("StationOperatorEdit");
        operatorEdit->clear();
        QTest::keyClicks(operatorEdit, "A. Tester");
        QTest::keyClicks(Find<QLineEdit>("StationArchiveEdit"), "units");
        QTest::keyClicks(Find<QLineEdit>("StationDatabaseEdit"), "line");
        form.PC->setCurrentIndex(0);
        form.PC->setCurrentWidget(&page);
        QCOMPARE(operatorEdit->text(), QString("A. Tester"));
        QCOMPARE(AppSettings.Operator, QString("A. Tester"));
        QCOMPARE(StationPlacesFromSettings().ArchiveFolder, CurrentAppPaths().DataDir + "units");

        Find<QPushButton>("bSaveStation")->click();
        const QByteArray ini = Fixture->ReadFile("settings.ini");
        QVERIFY2(ini.contains("Operator=A. Tester\r\n") && ini.contains("ArchiveFolder=units\r\n")
                     && ini.contains("[Results]") && ini.contains("Database=line\r\n"),
                 ini.constData());
        QVERIFY(!ini.toLower().contains("password"));
    }

    // Enter with no serial number, or while a plan runs, starts nothing.
    void EnterWithoutASerialStartsNothing()
    {
        Open();
        auto* serialEdit = Find<QLineEdit>("StationSerialEdit");
        serialEdit->setFocus();
        QTest::keyClicks(serialEdit, "   ");
        QTest::keyClick(serialEdit, Qt::Key_Return);
        QCOMPARE(Find<QLabel>("StationVerdictLabel")->text(), QString("-"));
        Find<QPushButton>("bRunPlan")->click();
        QCOMPARE(Find<QLabel>("StationVerdictLabel")->text(), QString("-"));
        QVERIFY(Find<QLabel>("StationMessageLabel")->text().contains("serial number"));
        QVERIFY(QDir(ArchiveDir()).entryList(QDir::Files).isEmpty());
    }
};

TARVIK_TEST(StationPageEndToEndTest)
#include "StationPageEndToEndTest.moc"
