// The link through the real serial-port class on a pseudo-terminal: a hand-played stand for
// the exact frames and timings, and the simulator for a whole session.

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

#include "PtyPeer.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"
#include "core/ProgramState.h"
#include "link/ComPort.h"
#include "link/Dispatcher.h"
#include "link/Connection.h"
#include "ui/ChannelControls.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {
// Expected label colours: this green (0, 128, 0) marks a good state and this red a failure or an
// error, and both are compared with what TextColor reads back.
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
// Reads the WindowText role of the widget's palette, which is where these tests expect the window
// to put a label's colour.
QColor TextColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
// The stand's answer to the greeting, written by ConnectToStand and again after each reconnect;
// the window shows "Firmware: 2.14" from it, and the log keeps it as an executed frame.
const QByteArray Report = "!REP;Tarvik;ATE-12;2.14;2026-11-03;PSU-TS1;#";
} // namespace

// Every test slot gets a new window fixture from init, and the stand is played by hand over a
// pseudo-terminal or by the simulator process on the same device path.
class LinkEndToEndTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;
    // Optional so that a test can replace the peer with emplace, as a stand coming back on the
    // line, and so that cleanup can reset it.
    std::optional<TPtyPeer> Stand;

    // Connects and answers the greeting as the stand does.
    void ConnectToStand(const QByteArray& settings = QByteArray())
    {
        // Written before Open so that the window reads these settings when it starts.
        Fixture->WriteFile("settings.ini", settings);
        // Created before the window opens, so the device exists by the time Connect is clicked.
        Stand.emplace(Fixture->Dir(), 1);
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        // The whole of ReadUntil's result is compared, so Connect must send the greeting and
        // nothing before it.
        QCOMPARE(Stand->ReadUntil("!!!;#", 2000), QByteArray("!!!;#"));
        Stand->Write(Report);
        // QTRY spins the event loop, which is what lets the window's receive path read the report
        // and set StandIdentified.
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 2000);
    }

    // Plays the stand for `ms`: every poll is answered with answer(n), n counting the polls
    // from 0. Returns the number of polls answered.
    int AnswerPolls(int ms, const std::function<QByteArray(int)>& answer)
    {
        // Bytes pile up in `pending` across reads because a poll may arrive split over two ReadFor
        // calls; each found poll is cut off up to and including its 5 characters, so it is
        // answered once, and a partial poll such as "!G" stays for the next read.
        int polls = 0;
        QByteArray pending;
        QElapsedTimer clock;
        clock.start();
        // The loop is bounded by wall-clock time read in 10 ms slices, so the count returned
        // depends on how fast the window polls.
        while (clock.elapsed() < ms) {
            pending += Stand->ReadFor(10);
            qsizetype at = 0;
            while ((at = pending.indexOf("!GV;#")) >= 0) {
                pending.remove(0, at + 5);
                Stand->Write(answer(polls++));
            }
        }
        return polls;
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup()
    {
        // The window goes before the peer is reset, so a hang-up from the peer cannot reach a
        // window that is still open.
        if (Fixture)
            Fixture->Destroy();
        Stand.reset();
        TARVIK_FINISH_WINDOW(Fixture);
    }

    void ConnectGreetsAndTheReportIdentifies()
    {
        ConnectToStand();
        // A failed QCOMPARE inside ConnectToStand returns only from the helper, so each test
        // checks here and stops.
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        QVERIFY(Connected);
        QVERIFY(!form.bConnect->isEnabled() && form.bDisconnect->isEnabled());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Connected"));
        QCOMPARE(TextColor(form.ConnectInfoLabel), Green);
        QCOMPARE(form.HwInfoFirmware->text(), QString("Firmware: 2.14"));
        // Polls follow at the default 100 ms.
        QVERIFY(Stand->ReadUntil("!GV;#!GV;#", 2000).contains("!GV;#!GV;#"));
        // Disconnect must also clear the connected and identified flags and close the port.
        form.bDisconnect->click();
        QVERIFY(!Connected && !StandIdentified && !form.COM->IsOpen());
        // The first 150 ms swallow a poll that may already have been on its way; the 400 ms after
        // it, four default intervals, must stay silent.
        Stand->ReadFor(150);
        QCOMPARE(Stand->ReadFor(400), QByteArray());  // polling stopped, nothing sent
    }

    void PollsFollowTheTimeoutAndPauseDuringTheCrossLoadRun()
    {
        // GVTimeout sets the poll timer's interval in milliseconds.
        ConnectToStand("[General]\r\nGVTimeout=250\r\n");
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        QCOMPARE(form.GVTimer->interval(), 250);
        Stand->ReadFor(100);
        const int polls = Stand->ReadFor(1300).count("!GV;#");
        // 1300 ms at 250 ms gives about 5 polls; the band from 3 to 7 leaves room for timer
        // jitter.
        QVERIFY2(polls >= 3 && polls <= 7, qPrintable(QString::number(polls)));
        // "!AT;#" starts a cross-load run, and polling must pause for as long as it runs.
        Stand->Write("!AT;#");
        QTRY_VERIFY_WITH_TIMEOUT(CrossLoadRunning, 2000);
        Stand->ReadFor(300);
        // After 300 ms to drain a poll in flight, 800 ms, more than three intervals, must carry no
        // poll.
        QCOMPARE(Stand->ReadFor(800).count("!GV;#"), 0);
        // "!ATE;#" ends the run: polls resume and the start button is enabled again.
        Stand->Write("!ATE;#");
        QVERIFY(Stand->ReadUntil("!GV;#", 2000).contains("!GV;#"));
        QVERIFY(form.bATStart->isEnabled());
    }

    void ReadingsAndReportsReachTheWindow()
    {
        ConnectToStand();
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        // One write carrying four frames checks that a chunk with several frames reaches the
        // window whole; channel n of a VC frame is shown at index n + 1, so channel 3 appears in
        // table slot 4 and channel 0 in slot 1.
        Stand->Write("!VC;3;12.034;4.5;35;110;#!VC;0;3.1;1;0;0;#!ERR;30;#!TN;450;#");
        QTRY_COMPARE_WITH_TIMEOUT(FrontVoltageLabelTable[4]->Text(), QString("+12.034 VDC"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(form.PWRONLabel->text(), QString("PWR_OK ON, ms: 450"), 2000);
        QCOMPARE(FrontDeviationLabelTable[4]->Text(), QString("+0.3%"));
        QCOMPARE(FrontPassLabelTable[4]->Text(), QString("PASS"));
        QCOMPARE(FrontPassLabelTable[4]->TextColor(), Green);
        QCOMPARE(FrontPassLabelTable[1]->Text(), QString("FAIL"));
        QCOMPARE(FrontPassLabelTable[1]->TextColor(), Red);
        // Error code 30 is shown as ERR_OTP in red.
        QCOMPARE(form.ErrorLabel->text(), QString("ERR_OTP"));
        QCOMPARE(TextColor(form.ErrorLabel), Red);
        QCOMPARE(form.PSUStatusLabel->text(), QString("Status: ON"));
        // A later TN frame replaces the shown delay.
        Stand->Write("!TN;451;#");
        QTRY_COMPARE_WITH_TIMEOUT(form.PWRONLabel->text(), QString("PWR_OK ON, ms: 451"), 2000);
        // Frames the buttons send.
        Stand->ReadFor(50);
        form.bPSUOFF->click();
        QVERIFY(Stand->ReadUntil("!PF;#", 2000).contains("!PF;#"));
    }

    void OneBadAcPowerIsReportedOnceAndTheEfficiencyComesBack()
    {
        ConnectToStand();
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        // Each answer carries a reading before the AC meter, as the stand sends them; the
        // meter's power is unreadable in the first answer only.
        const int polls = AnswerPolls(1500, [](int n) {
            // The VC frame comes before the meter frame in every answer; only answer 0 has an
            // unreadable power field.
            return QByteArray("!VC;3;12;7.5;0;0;#!MVC;230.0;0.500;50.0;") + (n == 0 ? "n/a" : "180") + ";#";
        });
        // At the default 100 ms at least five polls fit into 1500 ms.
        QVERIFY2(polls >= 5, qPrintable(QString::number(polls)));
        // Exactly one dialog: the bad value is reported once, and later answers with 180 do not
        // bring it back.
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'n/a' is not a valid floating point value.",
                                            TDialogIcon::Error)});
        QCOMPARE(form.ACPLabel->text(), QString("Power: 180 W"));
        // Channel 3 gives 12 V times 7.5 A, which is 90 W, half of the meter's 180 W, hence 50.00
        // %.
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 50.00 %"));
        // A parse error shows a dialog but keeps the link open.
        QVERIFY(Connected && form.COM->IsOpen());
    }

    void ADialogOnTheReceivePathHoldsThePolls()
    {
        ConnectToStand();
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        QByteArray sentMeanwhile;
        // WhileShown runs while the dialog is up, so what happens in it happens behind an open
        // dialog.
        Fixture->Dialogs.WhileShown = [&](const TDialogCall&) {
            // The operator reads the dialog for a second; the stand sends one more reading.
            Stand->ReadFor(150);  // a poll already on its way
            Stand->Write("!VC;3;12.5;1;0;0;#");
            // A full second with nothing sent shows that the open dialog holds the poll timer as
            // well.
            sentMeanwhile = Stand->ReadFor(1000);
        };
        // A fan field that is not an integer raises the error dialog while the frame is being
        // handled.
        Stand->Write("!FAN;abc;1;#");
        QTRY_COMPARE_WITH_TIMEOUT(Fixture->Dialogs.Calls.size(), 1, 3000);
        Fixture->Dialogs.WhileShown = nullptr;
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'abc' is not a valid integer value.",
                                            TDialogIcon::Error)});
        // Not one poll left while the dialog was open.
        QCOMPARE(sentMeanwhile, QByteArray());
        // After OK the reading that came meanwhile is shown and polling goes on.
        QTRY_COMPARE_WITH_TIMEOUT(FrontVoltageLabelTable[4]->Text(), QString("+12.500 VDC"), 2000);
        QVERIFY(Stand->ReadUntil("!GV;#!GV;#", 2000).contains("!GV;#!GV;#"));
        QVERIFY(Connected && form.COM->IsOpen());
    }

    void AHangUpBehindAnOpenDialogLosesNoFrame()
    {
        // A one-minute poll interval keeps polls out of the byte counts and the timing of this
        // test.
        ConnectToStand("[General]\r\nGVTimeout=60000\r\n");
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        // The run is "!AT;#" followed by one G frame per point, each with the point number and 11
        // pairs of voltage 3.3 and current n % 30; point 31, for example, is "!G;31;3.3;1;" with
        // the pair repeated 11 times, then "#".
        constexpr int Points = 2000;
        QByteArray run = "!AT;#";
        for (int n = 0; n < Points; ++n) {
            run += "!G;" + QByteArray::number(n) + ';';
            for (int k = 1; k <= 11; ++k)
                run += "3.3;" + QByteArray::number(n % 30) + ';';
            run += '#';
        }
        uint64_t dispatchedBefore = 0;
        bool streamed = false;
        Fixture->Dialogs.WhileShown = [&](const TDialogCall&) {
            // While the operator reads the first dialog, the stand streams a run and the line goes.
            if (std::exchange(streamed, true))
                return;
            // Counted before streaming so that only the frames of this run are measured.
            dispatchedBefore = DispatchedFrames;
            Stand->Write(run);
            // The waits spin the event loop while the dialog is still up, so the data arrives and
            // the line closes behind it.
            QTest::qWait(300);
            Stand->HangUp();
            QTest::qWait(300);
        };
        Stand->Write("!FAN;abc;1;#");
        // The long timeout lets all 2001 queued frames be handled before the loss counts.
        QTRY_VERIFY_WITH_TIMEOUT(!Connected, 10000);
        Fixture->Dialogs.WhileShown = nullptr;
        // Two dialogs in order: the parse error, then a single report of the lost line.
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 (QStringList{DescribeDialog("Error", ApplicationTitle(), "'abc' is not a valid integer value.",
                                             TDialogIcon::Error),
                              DescribeDialog("Error", ApplicationTitle(),
                                             "The connection to COM1 was lost (the device was closed or unplugged).",
                                             TDialogIcon::Error)}));
        // Points + 1 frames, the AT frame and every G frame: none of them lost or counted twice,
        // even though the line closed first.
        QCOMPARE(DispatchedFrames - dispatchedBefore, uint64_t(Points + 1));
        for (int n = 0; n < Points; ++n) {
            // Pair k of a point is read from fields 2k and 2k + 1 of its G frame, so index 11 is
            // the last pair, written as 3.3 and n % 30.
            if (CrossLoadAt(11, n).voltage != 3.3f || CrossLoadAt(11, n).current != float(n % 30))
                QFAIL(qPrintable(QString("point %1 missing").arg(n)));
        }
        QVERIFY(!form.COM->IsOpen());
        QVERIFY(form.bConnect->isEnabled() && !form.bDisconnect->isEnabled());
        QVERIFY(!form.GVTimer->isActive());
        // A stand on the line again: Connect works as before.
        Stand.emplace(Fixture->Dir(), 1);
        form.bConnect->click();
        QCOMPARE(Stand->ReadUntil("!!!;#", 2000), QByteArray("!!!;#"));
        Stand->Write(Report);
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 2000);
    }

    void ReceiveNotificationsNeverOverlap()
    {
        // The stand writes a second chunk while the first is being dispatched, with one frame
        // split across the two: the second waits for the first to be done.
        ConnectToStand("[General]\r\nGVTimeout=60000\r\n");
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        // Cleared so that the memo holds only this test's lines for the exact comparison below.
        form.DebugMemo->clear();
        // EnabledChange on the start button fires while "!AT;#" is being handled; writing the next
        // chunk there and spinning the loop with qWait gives the receive path a chance to run
        // again inside the first dispatch.
        struct TSecondChunk : QObject {
            TPtyPeer* Stand = nullptr;
            bool Sent = false;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::EnabledChange && !Sent) {
                    Sent = true;  // inside the action of "!AT;#", the first frame
                    Stand->Write(";1;0;0;#!ATE;#");
                    QTest::qWait(100);
                }
                // Returning false lets the button still get its event.
                return false;
            }
        } second;
        second.Stand = &*Stand;
        form.bATStart->installEventFilter(&second);
        // The first chunk ends in "!VC;1;5", left as the tail; the second chunk completes it to
        // "!VC;1;5;1;0;0;#".
        Stand->Write("!AT;#!VC;0;3.3;1;0;0;#!VC;1;5");
        QTRY_VERIFY_WITH_TIMEOUT(form.DebugMemo->toPlainText().contains("!ATE;#"), 3000);
        QTest::qWait(50);
        form.bATStart->removeEventFilter(&second);
        QVERIFY(second.Sent);
        // The second "Received" comes only after both frames of the first chunk have run, and the
        // joined frame runs before "!ATE;#".
        QCOMPARE(form.DebugMemo->toPlainText().split(u'\n'),
                 (QStringList{"Received: !AT;#!VC;0;3.3;1;0;0;#!VC;1;5", "Executed: !AT;#",
                              "Executed: !VC;0;3.3;1;0;0;#", "Received: ;1;0;0;#!ATE;#", "Executed: !VC;1;5;1;0;0;#",
                              "Executed: !ATE;#"}));
        // Channel 1 at 5 V is shown in slot 2 with three decimals.
        QCOMPARE(FrontVoltageLabelTable[2]->Text(), QString("+5.000 VDC"));
    }

    void AConnectWhileALossWaitsKeepsTheNewLine()
    {
        // Greeted but not identified, so Connect can still be pressed: the line goes while a
        // dialog holds the receive path, and the operator connects again meanwhile.
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=60000\r\n");
        Stand.emplace(Fixture->Dir(), 1);
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QCOMPARE(Stand->ReadUntil("!!!;#", 2000), QByteArray("!!!;#"));
        bool reconnected = false;
        Fixture->Dialogs.WhileShown = [&](const TDialogCall&) {
            // Only the first dialog reconnects; any later call of the hook returns at once.
            if (std::exchange(reconnected, true))
                return;
            // The hang-up happens while the dialog holds the receive path, so the loss of the old
            // line waits while the new one is opened.
            Stand->HangUp();
            QTest::qWait(300);
            Stand.emplace(Fixture->Dir(), 1);
            form.bConnect->click();
            Stand->ReadUntil("!!!;#", 2000);
            Stand->Write(Report);
            QTest::qWait(300);
        };
        Stand->Write("!FAN;abc;1;#");
        QTRY_VERIFY_WITH_TIMEOUT(reconnected, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 3000);
        QTest::qWait(200);
        Fixture->Dialogs.WhileShown = nullptr;
        // Only the parse error is shown: the loss that waited produced no dialog and did not close
        // the new line.
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'abc' is not a valid integer value.",
                                            TDialogIcon::Error)});
        QVERIFY(Connected && StandIdentified && form.COM->IsOpen());
        QVERIFY(form.bDisconnect->isEnabled());
    }

    void AHangUpDisconnectsAndIsShownOnce()
    {
        ConnectToStand();
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        Stand->HangUp();
        QTRY_VERIFY_WITH_TIMEOUT(!Connected, 3000);
        // The extra 300 ms give a second loss report time to show if one were sent.
        QTest::qWait(300);
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(),
                                            "The connection to COM1 was lost (the device was closed or unplugged).",
                                            TDialogIcon::Error)});
        QVERIFY(!form.COM->IsOpen());
        QVERIFY(form.bConnect->isEnabled() && !form.bDisconnect->isEnabled());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
        QVERIFY(!form.GVTimer->isActive());
    }

    void ClosingWhileConnectedSendsNothingAndKeepsTheLog()
    {
        // WriteLog=1 turns on the log file that is checked after the window closes.
        ConnectToStand("[General]\r\nWriteLog=1\r\nGVTimeout=60000\r\n");
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        Stand->Write("!VC;0;3.3;1;0;0;#");
        QTRY_COMPARE_WITH_TIMEOUT(FrontVoltageLabelTable[1]->Text(), QString("+3.300 VDC"), 2000);
        Stand->ReadFor(100);
        // The yes answer is set before close, so the confirmation dialog is answered at once.
        Fixture->Dialogs.AnswerYesNo(true);
        form.close();
        Fixture->Dialogs.Take();
        QVERIFY(!form.COM->IsOpen());
        // Closing must send nothing to the stand.
        QCOMPARE(Stand->ReadFor(200), QByteArray());
        // Exactly one log file, whose lines end in CRLF and include every executed frame, the
        // report among them.
        const QStringList logs = QDir(Fixture->Path("log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QByteArray log = Fixture->ReadFile("log/" + logs[0]);
        QVERIFY(log.contains(": Executed: " + Report + "\r\n"));
        QVERIFY(log.contains(": Executed: !VC;0;3.3;1;0;0;#\r\n"));
        QVERIFY(log.endsWith("\r\n"));
    }

    void QuittingWhilePollingSendsNothingAndShowsNothing_data()
    {
        QTest::addColumn<int>("interval");
        // A 10 ms interval puts a poll very close to the moment of quitting.
        QTest::newRow("10 ms") << 10;
        QTest::newRow("default 100 ms") << 100;
    }
    void QuittingWhilePollingSendsNothingAndShowsNothing()
    {
        QFETCH(int, interval);
        ConnectToStand("[General]\r\nGVTimeout=" + QByteArray::number(interval) + "\r\n");
        if (QTest::currentTestFailed())
            return;
        TMForm& form = *Fixture->Window();
        // A TN frame also starts the on-time clock, which must stop on quit as well.
        Stand->Write("!TN;200;#");  // the on-time clock runs too
        QTRY_VERIFY_WITH_TIMEOUT(form.PSUOnTimer->isActive(), 2000);
        QVERIFY(Stand->ReadUntil("!GV;#", 2000).contains("!GV;#"));
        Fixture->Dialogs.AnswerYesNo(true);
        form.mExit->trigger();
        // Read right after the quit, so that a tick during the following 1200 ms would show as a
        // changed label.
        const QString clock = form.TimerLabel->text();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("YesNo"));
        // Drains whatever is already buffered, such as a poll sent before the close.
        Stand->ReadFor(0);  // a poll that left before the close
        QCOMPARE(Stand->ReadFor(1200), QByteArray());
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QVERIFY(!form.GVTimer->isActive() && !form.PSUOnTimer->isActive());
        QVERIFY(!Connected && !StandIdentified && !form.COM->IsOpen());
        QCOMPARE(form.TimerLabel->text(), clock);  // the clock stopped with the program
    }

    void AMissingPortIsReportedAndStaysDisconnected()
    {
        Fixture->WriteFile("settings.ini", "[Connection]\r\nPort=200\r\n");
        TMForm& form = Fixture->Open();
        // Port 200 is named "\\\\.\\COM200", which resolves to /dev/ttyS199: COM n is ttyS n - 1.
        QCOMPARE(TComPort::ResolveDeviceName("\\\\.\\COM200"), QString("/dev/ttyS199"));
        form.bConnect->click();
        const QStringList dialogs = Fixture->Dialogs.TakeAll();
        QCOMPARE(dialogs.size(), 1);
        // One error dialog; its exact text comes from the failed open, so only its start is
        // checked.
        QVERIFY2(dialogs[0].startsWith("Error (error) ["), qPrintable(dialogs[0]));
        QVERIFY(!Connected && !form.COM->IsOpen());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
    }

    void SimulatorReports_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("error");
        // Delays up to 450 ms give status ON and 451 gives OFF, so 450 is the last delay counted
        // as ON.
        QTest::newRow("PWR_OK in 450 ms") << QStringList{"--pwrok-ms", "450"} << "Status: ON" << "PWR_OK ON, ms: 450"
                                          << "No errors";
        QTest::newRow("PWR_OK in 451 ms") << QStringList{"--pwrok-ms", "451"} << "Status: OFF" << "PWR_OK ON, ms: 451"
                                          << "No errors";
        QTest::newRow("overheat") << QStringList{"--error", "30", "--pwrok-ms", "200"} << "Status: ON"
                                  << "PWR_OK ON, ms: 200" << "ERR_OTP";
    }
    void SimulatorReports()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, status);
        QFETCH(QString, delay);
        QFETCH(QString, error);
        QProcess simulator;
        simulator.start(TARVIK_STAND_SIM, QStringList{"--unpaced", "--link", Fixture->Path("dev/COM1")} + options);
        // The window opens only after the simulator has started and written some output.
        QVERIFY(simulator.waitForStarted(5000) && simulator.waitForReadyRead(5000));
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 5000);
        form.bPSUON->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.PWRONLabel->text(), delay, 5000);
        QCOMPARE(form.PSUStatusLabel->text(), status);
        QTRY_COMPARE_WITH_TIMEOUT(form.ErrorLabel->text(), error, 5000);
        // The error label is green only for "No errors".
        QCOMPARE(TextColor(form.ErrorLabel), error == "No errors" ? Green : Red);
        // Readings reach the front panel in the display's formats.
        QTRY_VERIFY_WITH_TIMEOUT(FrontVoltageLabelTable[4]->Text().contains(QRegularExpression("^\\+1[12]\\.\\d{3} VDC$")),
                                 5000);
        // The deviation has one decimal and an explicit sign.
        QVERIFY(FrontDeviationLabelTable[4]->Text().contains(QRegularExpression("^[+-]\\d+\\.\\d%$")));
        form.bDisconnect->click();
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
    }

    void TheSimulatorHangingUpDisconnectsOnce()
    {
        QProcess simulator;
        // With this option the simulator hangs up after 40 frames.
        simulator.start(TARVIK_STAND_SIM, {"--unpaced", "--hangup-after-frames", "40", "--link",
                                           Fixture->Path("dev/COM1")});
        QVERIFY(simulator.waitForStarted(5000) && simulator.waitForReadyRead(5000));
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Connected, 10000);
        QTest::qWait(300);
        // The hang-up is reported by exactly one dialog.
        QCOMPARE(Fixture->Dialogs.TakeAll().size(), 1);
        QVERIFY(!form.COM->IsOpen() && form.bConnect->isEnabled() && !form.bDisconnect->isEnabled());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
        simulator.terminate();
        simulator.waitForFinished(5000);
    }

    void AnUnpacedRunCutByAHangUpKeepsEveryFrameSent()
    {
        // The line closes in the middle of a cross-load run streamed as fast as it goes: every
        // frame the stand wrote before is dispatched, the points are in the store.
        constexpr int Frames = 9000;
        QProcess simulator;
        simulator.start(TARVIK_STAND_SIM, {"--unpaced", "--hangup-after-frames", QString::number(Frames), "--link",
                                           Fixture->Path("dev/COM1")});
        QVERIFY(simulator.waitForStarted(5000) && simulator.waitForReadyRead(5000));
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=60000\r\n");
        TMForm& form = Fixture->Open();
        // Counted before Connect, so the difference covers every frame of the session, the report
        // included.
        const uint64_t before = DispatchedFrames;
        form.bConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 5000);
        GuardEvent([&] { SendCommand("!ATS;0200;1200;1400;2;0;#"); });
        QTRY_VERIFY_WITH_TIMEOUT(!Connected, 20000);
        QCOMPARE(Fixture->Dialogs.TakeAll().size(), 1);
        // Exactly as many frames were dispatched as the simulator wrote before it hung up.
        QCOMPARE(DispatchedFrames - before, uint64_t(Frames));
        // The stand sends its points in order; the last one it wrote is stored.
        const QStringList lines = form.DebugMemo->toPlainText().split(u'\n');
        const QStringList points = lines.filter(QRegularExpression("^Executed: !G;"));
        // More than 2000 points shows that the line closed in the middle of the run.
        QVERIFY(points.size() > 2000);
        // Fields after the prefix: 1 is the point number and 8 and 9 are the fourth pair, which
        // CrossLoadAt(4, n) holds.
        const QStringList last = points.last().mid(QString("Executed: ").size()).split(u';');
        const int n = last[1].toInt();
        QCOMPARE(CrossLoadAt(4, n).voltage, last[8].toFloat());
        QCOMPARE(CrossLoadAt(4, n).current, last[9].toFloat());
        simulator.terminate();
        simulator.waitForFinished(5000);
    }

    void ASessionWithTheSimulator()
    {
        QProcess simulator;
        simulator.start(TARVIK_STAND_SIM, {"--unpaced", "--link", Fixture->Path("dev/COM1")});
        QVERIFY(simulator.waitForStarted(5000));
        QVERIFY(simulator.waitForReadyRead(5000));
        Fixture->WriteFile("settings.ini", "[ATS]\r\nrails_12V=2\r\n");
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 5000);
        // Waits until a first reading replaces the window's "0 VDC".
        QTRY_VERIFY_WITH_TIMEOUT(FrontVoltageLabelTable[4]->Text() != "0 VDC", 5000);
        form.bPSUON->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.PSUStatusLabel->text(), QString("Status: ON"), 5000);
        // The cross-load run streams all 12000 points and ends with the start button back.
        GuardEvent([&] { SendCommand("!ATS;0200;1200;1400;2;0;#"); });
        // Unpaced, the whole run can arrive within one pass of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(form.DebugMemo->toPlainText().contains("Executed: !ATE;#"), 60000);
        QVERIFY(form.DebugMemo->toPlainText().contains("Executed: !AT;#"));
        QVERIFY(!CrossLoadRunning);
        QVERIFY(form.bATStart->isEnabled() && !form.bATStop->isEnabled());
        // Points are numbered from 0, so 11999 is the last of the 12000.
        QVERIFY(CrossLoadAt(4, 0).voltage > 11 && CrossLoadAt(4, 11999).voltage > 10);
        QVERIFY(CrossLoadAt(1, 11999).voltage > 3);
        form.bDisconnect->click();
        simulator.terminate();
        QVERIFY(simulator.waitForFinished(5000));
        // A whole session, the disconnect included, shows no dialog.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }
};

TARVIK_TEST(LinkEndToEndTest)
#include "LinkEndToEndTest.moc"
