// What the operator sees of the live readings, the stand's reports and the PSU controls,
// driven through the receive path as the stand (or the debug console) would drive it.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/AppSettings.h"
#include "core/ProgramState.h"
#include "link/Connection.h"
#include "monitor/DebugConsole.h"
#include "monitor/PowerControl.h"
#include "ui/ChannelControls.h"
#include "core/Fonts.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {
// Calls `seen` whenever `object` receives an event of `type`.
class TEventRecorder : public QObject {
public:
    TEventRecorder(QObject* object, QEvent::Type type, std::function<void()> seen)
        : Type(type), Seen(std::move(seen))
    {
        object->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == Type)
            Seen();
        return false;
    }

private:
    QEvent::Type Type;
    std::function<void()> Seen;
};

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
QColor TextColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
} // namespace

class LiveDisplayTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

    void Receive(const QString& chunk) { GuardEvent([&] { ProcessReceivedText(chunk); }); }

    QString ErrorBox(const QString& text)
    {
        return DescribeDialog("Error", ApplicationTitle(), text, TDialogIcon::Error);
    }

private slots:
    void initTestCase() { RegisterTahoma(); }  // the program's font, for the widths it measures
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    // Readings streaming in faster than the screen refreshes are painted together; the last
    // one is always painted, also when no other frame follows it.
    void TheLastReadingOfAStreamIsPainted()
    {
        // The tile for 1-based channel 1 shows frames that carry index 0, so `FPVSensor[1]`
        // receives every reading in this chunk.
        TMForm& form = Fixture->Open();
        QLabel* label = form.FPVSensor[1];
        QStringList painted;
        // The recorder lives on this function's stack, so it records paints only while this
        // function runs.
        TEventRecorder recorder(label, QEvent::Paint, [&] { painted << label->text(); });
        QString chunk;
        // n runs 0..399, so the frames carry 3.000 up to 3 + 399/1000 = 3.399, and the last one
        // must end up on screen as "+3.399 VDC".
        for (int n = 0; n < 400; ++n)
            chunk += QStringLiteral("!VC;0;%1;1;0;0;#").arg(3 + n / 1000.0, 0, 'f', 3);
        Receive(chunk);
        // QTRY keeps the event loop turning, because the final repaint may be made after Receive
        // returns, from a timer rather than within the chunk.
        QTRY_VERIFY(!painted.isEmpty() && painted.last() == "+3.399 VDC");
        // Fewer paints than frames shows that the readings were painted together rather than one
        // paint per frame.
        QVERIFY(painted.size() < 400);
    }

    // A stand that never pauses between frames still sees its readings move: the held repaint
    // is made once it has waited its longest, not only when the line goes quiet.
    void ReadingsThatNeverPauseArePaintedAlongTheWay()
    {
        TMForm& form = Fixture->Open();
        QLabel* label = form.FPVSensor[1];
        QStringList painted;
        TEventRecorder recorder(label, QEvent::Paint, [&] { painted << label->text(); });
        const int frames = 150;
        int sent = 0;
        QTimer stand;  // a frame every 2 ms: never as long a pause as the quiet the pacer waits for
        QObject::connect(&stand, &QTimer::timeout, [&] {
            // The pre-increment makes the first frame 3.001 and the 150th, where the timer stops,
            // 3.150.
            Receive(QStringLiteral("!VC;0;%1;1;0;0;#").arg(3 + ++sent / 1000.0, 0, 'f', 3));
            if (sent == frames)
                stand.stop();
        });
        stand.start(2);
        // The long timeout covers 150 frames at 2 ms on a slow machine, where timer ticks can
        // arrive late.
        QTRY_VERIFY_WITH_TIMEOUT(sent == frames, 10000);
        // Only paints that showed an earlier value count here. Two or more prove the label moved
        // while frames were still arriving, not only once the line went quiet.
        const qsizetype beforeTheLast = painted.count() - painted.count(QStringLiteral("+3.150 VDC"));
        QVERIFY2(beforeTheLast >= 2, qPrintable(painted.join(u',')));
        QTRY_COMPARE(painted.last(), QString("+3.150 VDC"));

        // The same within one long chunk, dispatched without a return to the event loop
        // (20,000 readings take well over the longest hold on any machine).
        painted.clear();
        QString chunk;
        for (int n = 0; n < 20000; ++n)
            chunk += QStringLiteral("!VC;0;%1;1;0;0;#").arg(n % 2 ? 4.0 : 5.0, 0, 'f', 3);
        chunk += QStringLiteral("!VC;0;6;1;0;0;#");
        Receive(chunk);
        // No event loop runs between Receive and this line, so every paint counted here was made
        // while the chunk was still being dispatched.
        const qsizetype duringTheChunk = painted.count() - painted.count(QStringLiteral("+6.000 VDC"));
        QVERIFY2(duringTheChunk >= 1, qPrintable(painted.join(u',')));
        QTRY_COMPARE(painted.last(), QString("+6.000 VDC"));
    }

    // Each frame carries a 0-based output index, while the labels are indexed from 1, so frame
    // index 3 is checked on channel 4. The front string lists voltage, current, deviation and
    // verdict; the loading string lists voltage, current, power, noise, frequency and verdict.
    void ChannelReadingsShowWithTheirFormats_data()
    {
        QTest::addColumn<bool>("extended24");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("front");     // FPV, FPC, FPVD, FPCP
        QTest::addColumn<QString>("loading");   // V, C, P, NL, NF, CP
        // 12.034 × 4.5 = 54.153 shows as 54.15 W, and (12.034 − 12) / 12 = +0.28% shows as +0.3%.
        QTest::newRow("+12V1") << false << "!VC;3;12.034;4.5;35;110;#" << 4
                               << "+12.034 VDC|4.50 ADC|+0.3%|PASS" << "12.034 V|4.50 A|54.15 W|35 mV|110 kHz|PASS";
        QTest::newRow("1% high") << false << "!VC;3;12.12;1;0;0;#" << 4 << "+12.120 VDC|1.00 ADC|+1.0%|PASS"
                                 << "12.120 V|1.00 A|12.12 W|0 mV|0 kHz|PASS";
        // (3.25 − 3.3) / 3.3 = −1.52%, shown as −1.5% with one decimal.
        QTest::newRow("+3.3V low") << false << "!VC;0;3.25;2;12;50;#" << 1 << "+3.250 VDC|2.00 ADC|-1.5%|PASS"
                                   << "3.250 V|2.00 A|6.50 W|12 mV|50 kHz|PASS";
        QTest::newRow("exactly nominal") << false << "!VC;1;5;0;0;0;#" << 2 << "+5.000 VDC|0.00 ADC|+0.0%|PASS"
                                         << "5.000 V|0.00 A|0.00 W|0 mV|0 kHz|PASS";
        // 4.75 is exactly 5% below 5 V, so a reading at the lower limit still passes.
        QTest::newRow("standby at its limit") << false << "!VC;2;4.75;0;50;0;#" << 3
                                              << "+4.750 VDC|0.00 ADC|-5.0%|PASS"
                                              << "4.750 V|0.00 A|0.00 W|50 mV|0 kHz|PASS";
        // 12.0345 is rounded to three decimals in both panels; its power, 12.0345 × 4.5 = 54.155,
        // becomes 54.16 W.
        QTest::newRow("rounded to three decimals") << false << "!VC;3;12.0345;4.5;0;0;#" << 4
                                                   << "+12.035 VDC|4.50 ADC|+0.3%|PASS"
                                                   << "12.035 V|4.50 A|54.16 W|0 mV|0 kHz|PASS";
        // With `Extended_ADC=24` the voltage and current gain a fourth decimal, while the power
        // and deviation keep their usual precision.
        QTest::newRow("24-bit converter") << true << "!VC;3;12.0345;4.5;0;0;#" << 4
                                          << "+12.0345 VDC|4.5000 ADC|+0.3%|PASS"
                                          << "12.0345 V|4.5000 A|54.16 W|0 mV|0 kHz|PASS";
        // A noise of 51 mV is one above the 50 mV limit, and that alone fails a reading whose
        // voltage is exactly nominal.
        QTest::newRow("noise above its limit") << false << "!VC;0;3.3;1;51;90;#" << 1 << "+3.300 VDC|1.00 ADC|+0.0%|FAIL"
                                               << "3.300 V|1.00 A|3.30 W|51 mV|90 kHz|FAIL";
        // (11.39 − 12) / 12 = −5.08% is just past the 5% band, so the reading fails.
        QTest::newRow("under Vmin") << false << "!VC;3;11.39;1;0;0;#" << 4 << "+11.390 VDC|1.00 ADC|-5.1%|FAIL"
                                    << "11.390 V|1.00 A|11.39 W|0 mV|0 kHz|FAIL";
        // Index 10 is the 11th channel. 30.01 A is over its 30 A maximum, and 12 × 30.01 = 360.12
        // W.
        QTest::newRow("current above Imax") << false << "!VC;10;12;30.01;0;0;#" << 11
                                            << "+12.000 VDC|30.01 ADC|+0.0%|FAIL"
                                            << "12.000 V|30.01 A|360.12 W|0 mV|0 kHz|FAIL";
        // The front panel puts "+" in front of any value, so a negative reading reads "+-0.500".
        // Its deviation is (−0.5 − 3.3) / 3.3 = −115.2%.
        QTest::newRow("negative reading keeps the sign in front") << false << "!VC;0;-0.5;0;0;0;#" << 1
                                                                  << "+-0.500 VDC|0.00 ADC|-115.2%|FAIL"
                                                                  << "-0.500 V|0.00 A|0.00 W|0 mV|0 kHz|FAIL";
    }
    void ChannelReadingsShowWithTheirFormats()
    {
        QFETCH(bool, extended24);
        QFETCH(QString, frame);
        QFETCH(int, channel);
        QFETCH(QString, front);
        QFETCH(QString, loading);
        // An empty settings file leaves the defaults in place, which give three decimals.
        Fixture->WriteFile("settings.ini", extended24 ? "[General]\r\nExtended_ADC=24\r\n" : "");
        TMForm& form = Fixture->Open();
        Receive(frame);
        const int n = channel;
        QCOMPARE(QStringList({form.FPVSensor[n]->text(), form.FPCSensor[n]->text(),
                              form.FPVDSensor[n]->text(), form.FPCPStatus[n]->text()})
                     .join('|'),
                 front);
        QCOMPARE(QStringList({form.VSensor[n]->text(), form.CSensor[n]->text(), form.PSensor[n]->text(),
                              form.NLSensor[n]->text(), form.NFSensor[n]->text(), form.CPStatus[n]->text()})
                     .join('|'),
                 loading);
        // The expected colour follows the verdict text: green for PASS and red for FAIL, on both
        // panels alike.
        const QColor verdict = form.CPStatus[n]->text() == "PASS" ? Green : Red;
        QCOMPARE(TextColor(form.CPStatus[n]), verdict);
        QCOMPARE(TextColor(form.FPCPStatus[n]), verdict);
    }

    void EveryLimitItselfPasses()
    {
        TMForm& form = Fixture->Open();
        // Defaults of +3.3V: 3.135 .. 3.465 V, 30 A, 50 mV.
        Receive("!VC;0;3.135;30;50;0;#");
        QCOMPARE(form.CPStatus[1]->text(), QString("PASS"));
        Receive("!VC;0;3.465;30;50;0;#");
        QCOMPARE(form.CPStatus[1]->text(), QString("PASS"));
        // One ten-thousandth over the upper voltage limit is enough to fail.
        Receive("!VC;0;3.4651;30;50;0;#");
        QCOMPARE(form.CPStatus[1]->text(), QString("FAIL"));
    }

    void TheAuxiliaryReadings()
    {
        TMForm& form = Fixture->Open();
        // Index 11 is the −12 V auxiliary rail. Its positive reading is shown with a minus sign,
        // and its front tile is channel 12.
        Receive("!VC;11;11.95;#");
        QCOMPARE(form.AuxSensor1->text(), QString("-12V voltage: -11.950 V"));
        QCOMPARE(form.FPVSensor[12]->text(), QString("-11.950 VDC"));
        // An auxiliary reading adds nothing to the total power.
        QCOMPARE(form.PSUpower3Label->text(), QString("Total power: 0 W"));
        for (int n = 1; n <= 11; ++n)
            QVERIFY(form.CPStatus[n]->text() == "PASS");  // untouched design text
        Receive("!VC;12;5.02;#");
        QCOMPARE(form.AuxSensor2->text(), QString("5Vstb voltage: 5.020 V"));
        // An index outside 0..12 changes nothing and is still executed.
        Receive("!VC;13;1;1;1;1;#");
        // The frame is still logged as executed even though no label changed.
        QVERIFY(form.DebugMemo->toPlainText().endsWith("Executed: !VC;13;1;1;1;1;#"));
    }

    void PowerSummary()
    {
        TMForm& form = Fixture->Open();
        // 3.3 × 0.0606 = 0.19998 W. The summary shows it rounded up to 1 W, and efficiency stays
        // at 0.00% because no AC power has arrived yet.
        Receive("!VC;0;3.3;0.0606;0;0;#");  // 0.2 W
        QCOMPARE(form.PSUpower1Label->text(), QString("Low voltage power: 1 W"));
        QCOMPARE(form.PSUpower2Label->text(), QString("High voltage power: 0 W"));
        QCOMPARE(form.PSUpower3Label->text(), QString("Total power: 1 W"));
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 0.00 %"));

        // 12 × 7.5 = 90 W on the high-voltage side. The total of 90.2 W shows as 91 W, but the
        // efficiency is computed from the unrounded sum: 90.2 / 100 = 90.20%.
        Receive("!MVC;230.1;1.25;50;100;#!VC;3;12;7.5;0;0;#");  // 90 W + 0.2 W out of 100 W in
        QCOMPARE(form.ACVLabel->text(), QString("Voltage: 230.100 V"));
        QCOMPARE(form.ACCLabel->text(), QString("Current: 1.25 A"));
        QCOMPARE(form.ACFLabel->text(), QString("Frequency: 50 Hz"));
        QCOMPARE(form.ACPLabel->text(), QString("Power: 100 W"));
        QCOMPARE(form.PSUpower2Label->text(), QString("High voltage power: 90 W"));
        QCOMPARE(form.PSUpower3Label->text(), QString("Total power: 91 W"));
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 90.20 %"));

        // An AC power of zero gives 0.00% efficiency rather than a division by zero.
        Receive("!MVC;230;1;50;0;#!VC;3;12;7.5;0;0;#");
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 0.00 %"));
    }

    void ANonNumericAcPowerIsReportedByItsOwnFrameOnly()
    {
        TMForm& form = Fixture->Open();
        // The first frame is applied; the bad AC power raises one error dialog; the third frame,
        // for channel 5, is never reached.
        Receive("!VC;3;12;7.5;0;0;#!MVC;230;1;50;n/a;#!VC;4;12;2;0;0;#");
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ErrorBox("'n/a' is not a valid floating point value.")});
        // The label is written with the raw text before the value fails to parse.
        QCOMPARE(form.ACPLabel->text(), QString("Power: n/a W"));
        QCOMPARE(form.VSensor[5]->text(), QString("0 V"));  // the rest of that chunk was dropped
        // Later readings go on with the AC power unknown: no dialog, no efficiency.
        Receive("!VC;3;12;7.5;0;0;#!VC;4;12;2;0;0;#");
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QCOMPARE(form.VSensor[5]->text(), QString("12.000 V"));
        // Channel 4 at 90 W plus channel 5 at 12 × 2 = 24 W gives 114 W.
        QCOMPARE(form.PSUpower2Label->text(), QString("High voltage power: 114 W"));
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 0.00 %"));
        // The next numeric AC power brings the efficiency back.
        Receive("!MVC;230;1;50;228;#!VC;3;12;7.5;0;0;#");
        // 114 W out of 228 W in is exactly 50%.
        QCOMPARE(form.PSUpower4Label->text(), QString("Efficiency: 50.00 %"));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    void ErrorStatus_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color");
        QTest::newRow("no error") << "0" << "No errors" << "Status: No errors" << Green;
        QTest::newRow("overheat") << "30" << "ERR_OTP" << "Status: Overheat detected" << Red;
        QTest::newRow("unknown") << "1" << "ERR_UNKNOWN_1" << "Status: UNKNOWN ERROR #1" << Red;
        // The code wraps at 256, so 256 shows the same state as 0.
        QTest::newRow("256 counts as 0") << "256" << "No errors" << "Status: No errors" << Green;
    }
    void ErrorStatus()
    {
        QFETCH(QString, code);
        QFETCH(QString, identifier);
        QFETCH(QString, status);
        QFETCH(QColor, color);
        TMForm& form = Fixture->Open();
        // Starting from a different code makes sure the labels and colours checked below were
        // written by the second frame, not left over from the design.
        Receive("!ERR;55;#");  // a different state first
        Receive("!ERR;" + code + ";#");
        QCOMPARE(form.ErrorLabel->text(), identifier);
        QCOMPARE(form.FrontPanelErrorPanel->text(), status);
        QCOMPARE(TextColor(form.ErrorLabel), color);
        QCOMPARE(TextColor(form.FrontPanelErrorPanel), color);
    }

    void TemperaturesAndFans()
    {
        TMForm& form = Fixture->Open();
        // Temperatures are shown with one decimal. The second fan's 70000 shows as 70000 − 65536 =
        // 4464, the value wrapped to 16 bits.
        Receive("!MT;25;41.26;-3.04;100.4;#!FAN;1200;70000;#");
        QCOMPARE(form.TSensor[1]->text(), QString("T1, °C: 25.0"));
        QCOMPARE(form.TSensor[2]->text(), QString("T2, °C: 41.3"));
        QCOMPARE(form.TSensor[3]->text(), QString("T3, °C: -3.0"));
        QCOMPARE(form.TSensor[4]->text(), QString("T4, °C: 100.0"));
        QCOMPARE(form.FANLabel1->text(), QString("FAN1 speed, RPM: 1200"));
        QCOMPARE(form.FANLabel2->text(), QString("FAN2 speed, RPM: 4464"));
        // A bad fourth temperature leaves three new labels and fails the chunk.
        Receive("!MT;1;2;3;x;#");
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ErrorBox("'x' is not a valid floating point value.")});
        QCOMPARE(form.TSensor[3]->text(), QString("T3, °C: 3.0"));
        QCOMPARE(form.TSensor[4]->text(), QString("T4, °C: 100.0"));
    }

    void HardwareReportTypedIntoTheConsole()
    {
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=250\r\n");
        TMForm& form = Fixture->Open();
        // Return in the console input hands the text to the receive path, just as the Receive
        // button does.
        form.DebugEdit1->setText("!REP;M;B;F;Y;X;#");
        QTest::keyClick(form.DebugEdit1, Qt::Key_Return);
        // An identification report marks the stand as identified without opening the port. Even
        // so, the buttons, the status label and the polling timer switch to their connected state.
        QVERIFY(StandIdentified);
        QVERIFY(!Connected);
        QVERIFY(!form.bConnect->isEnabled() && form.bDisconnect->isEnabled());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Connected"));
        QCOMPARE(TextColor(form.ConnectInfoLabel), Green);
        QVERIFY(form.GVTimer->isActive());
        // The polling interval comes from `GVTimeout` in the settings file.
        QCOMPARE(form.GVTimer->interval(), 250);
        QCOMPARE(QStringList({form.HwInfoMFG->text(), form.HwInfoBoardId->text(), form.HwInfoFirmware->text(),
                              form.HwInfoCalibrated->text(), form.HwInfoModelId->text()}),
                 (QStringList{"MFG: M", "Board ID: B", "Firmware: F", "Calibrated: Y", "Model ID: X"}));
        // Not connected: the timer ticks but nothing is sent (sending would fail on the closed port).
        QTest::qWait(600);
        // After 600 ms at a 250 ms interval, the memo still holds only the report's two lines, so
        // no tick logged a send.
        QCOMPARE(form.DebugMemo->toPlainText(), QString("Received: !REP;M;B;F;Y;X;#\nExecuted: !REP;M;B;F;Y;X;#"));
        form.bDisconnect->click();
        QVERIFY(form.bConnect->isEnabled() && !form.bDisconnect->isEnabled());
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
        QCOMPARE(TextColor(form.ConnectInfoLabel), Black);
        // Disconnecting stops polling and clears the identification, but the hardware labels keep
        // the last report.
        QVERIFY(!form.GVTimer->isActive());
        QVERIFY(!StandIdentified);
        QCOMPARE(form.HwInfoMFG->text(), QString("MFG: M"));  // kept after a disconnect
    }

    void AZeroPollingIntervalPollsNothing()
    {
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=0\r\n");
        TMForm& form = Fixture->Open();
        Receive("!REP;M;B;F;Y;X;#");
        QVERIFY(StandIdentified);
        // A zero `GVTimeout` identifies the stand but leaves the polling timer stopped.
        QVERIFY(!form.GVTimer->isActive());
    }

    void DebugConsoleButtons()
    {
        TMForm& form = Fixture->Open();
        form.DebugEdit1->setText("!VC;0;3.31;1.0;12;50;#");
        // The Receive button processes the console input as received text.
        form.bDebugReceive->click();
        QCOMPARE(form.FPVSensor[1]->text(), QString("+3.310 VDC"));
        QCOMPARE(form.DebugEdit1->text(), QString("!VC;0;3.31;1.0;12;50;#"));  // kept for a repeat
        form.DebugEdit1->clear();
        form.bDebugReceive->click();
        // Empty input is still logged, as a bare "Received: " line.
        QVERIFY(form.DebugMemo->toPlainText().endsWith("\nReceived: "));
        // This button empties the memo.
        form.AdvGlowButton1->click();
        QCOMPARE(form.DebugMemo->toPlainText(), QString());
        // Sending needs the port.
        form.DebugEdit2->setText("!GV;#");
        // Return in the second input sends its text. With no open port this raises an error dialog
        // and leaves the status at Disconnected.
        QTest::keyClick(form.DebugEdit2, Qt::Key_Return);
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ErrorBox("Can't perform this operation on a closed port.")});
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
    }

    void TheMemoKeepsTheMostRecentLines()
    {
        // A shift's traffic must not fill the memory; the log file keeps everything.
        Fixture->WriteFile("settings.ini", "[General]\r\nWriteLog=1\r\n");
        TMForm& form = Fixture->Open();
        // Each unknown command logs two lines, "Received" and "Unknown command". That makes 2 ×
        // chunks = limit + 20 lines, so the first 20 lines, from chunks 0..9, are dropped.
        const int chunks = DebugMemoLineLimit / 2 + 10;  // two lines each
        for (int n = 0; n < chunks; ++n)
            Receive(QString("!X%1;#").arg(n));
        QCOMPARE(form.DebugMemo->blockCount(), DebugMemoLineLimit);
        const QStringList lines = form.DebugMemo->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), DebugMemoLineLimit);
        QCOMPARE(lines.first(), QString("Received: !X10;#"));
        QCOMPARE(lines.last(), QString("Unknown command: !X%1;#").arg(chunks - 1));
        const QStringList logs = QDir(Fixture->Path("log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        // The log file receives every line, each ending in CRLF, with none trimmed.
        QCOMPARE(Fixture->ReadFile("log/" + logs[0]).count("\r\n"), 2 * chunks);
    }

    void TurnOnWhileDisconnectedFails()
    {
        TMForm& form = Fixture->Open();
        // Each button raises its own closed-port error, so two clicks give two dialogs.
        form.bPSUON->click();
        form.bPSUOFF->click();
        QCOMPARE(Fixture->Dialogs.TakeAll(), (QStringList{ErrorBox("Can't perform this operation on a closed port."),
                                                          ErrorBox("Can't perform this operation on a closed port.")}));
    }

    void PwrOkReports()
    {
        TMForm& form = Fixture->Open();
        // A PWR_OK delay of 450 ms turns the status ON, starts the on-time timer and resets the
        // seconds count to zero.
        Receive("!TN;450;#");
        QCOMPARE(form.PSUStatusLabel->text(), QString("Status: ON"));
        QCOMPARE(TextColor(form.PSUStatusLabel), Green);
        QCOMPARE(form.PWRONLabel->text(), QString("PWR_OK ON, ms: 450"));
        QVERIFY(form.PSUOnTimer->isActive());
        QCOMPARE(PsuOnSeconds, 0u);
        // Calling the tick directly advances the clock without waiting for the timer.
        OnTimeTick();
        OnTimeTick();
        QCOMPARE(form.TimerLabel->text(), QString("00:00:02"));

        Receive("!TF;1200;#");
        QCOMPARE(form.PSUStatusLabel->text(), QString("Status: OFF"));
        QCOMPARE(TextColor(form.PSUStatusLabel), Black);
        QCOMPARE(form.PWROFFLabel->text(), QString("PWR_OK OFF, ms: 1200"));
        QVERIFY(!form.PSUOnTimer->isActive());
        // Turning off stops the timer, and the clock label keeps its last value.
        QCOMPARE(form.TimerLabel->text(), QString("00:00:02"));  // frozen

        // Too slow, or 70000 taken as 4464: only the delay changes.
        Receive("!TN;451;#");
        QCOMPARE(form.PWRONLabel->text(), QString("PWR_OK ON, ms: 451"));
        QCOMPARE(form.PSUStatusLabel->text(), QString("Status: OFF"));
        Receive("!TN;70000;#");
        QCOMPARE(form.PWRONLabel->text(), QString("PWR_OK ON, ms: 4464"));
        QVERIFY(!form.PSUOnTimer->isActive());

        // A second good report restarts the clock; the label waits for the next tick.
        Receive("!TN;300;#");
        OnTimeTick();
        // A repeated good report resets the count to zero, but the label is only rewritten by the
        // next tick, so it still reads 00:00:01.
        Receive("!TN;300;#");
        QCOMPARE(PsuOnSeconds, 0u);
        QCOMPARE(form.TimerLabel->text(), QString("00:00:01"));
    }

    void TheOnTimeClockTicksByItself()
    {
        // The timer is wired to its tick: with the event loop running, a second after a good
        // "TN" the clock shows its first second.
        TMForm& form = Fixture->Open();
        // A preset label shows that the reset itself does not write the clock.
        form.TimerLabel->setText("00:07:00");
        Receive("!TN;200;#");
        QCOMPARE(form.TimerLabel->text(), QString("00:07:00"));  // not written at the reset
        // The wait relies on the real timer firing once within three seconds.
        QTRY_COMPARE_WITH_TIMEOUT(form.TimerLabel->text(), QString("00:00:01"), 3000);
        Receive("!TF;20;#");
        const QString stopped = form.TimerLabel->text();
        // Waiting longer than one tick proves the timer no longer advances the clock after "TF".
        QTest::qWait(1300);
        QCOMPARE(form.TimerLabel->text(), stopped);
    }

    void OnTimeFormat_data()
    {
        QTest::addColumn<unsigned>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 1u << "00:00:01";
        QTest::newRow("minute") << 61u << "00:01:01";
        QTest::newRow("hour") << 3600u << "01:00:00";
        QTest::newRow("just under a day") << 86399u << "23:59:59";
        // Hours do not wrap at 24, so 360000 s shows as 100 hours.
        QTest::newRow("hundred hours") << 360000u << "100:00:00";
    }
    void OnTimeFormat()
    {
        QFETCH(unsigned, seconds);
        QFETCH(QString, shown);
        QCOMPARE(FormatOnTime(seconds), shown);
    }

    // Every reading of a front-panel tile stays whole inside the tile: the deviation, right-
    // aligned beside the verdict, never runs past the tile's left edge (the minus sign of
    // "-100.0%" was cut there) nor into the verdict.
    void EveryReadingFitsItsTile_data()
    {
        // A volts value of −1 is a marker: every channel then gets its own nominal voltage, which
        // gives a deviation of +0.0%.
        QTest::addColumn<double>("volts");  // on every channel
        QTest::addColumn<double>("amps");
        QTest::addColumn<bool>("fourDecimals");
        QTest::newRow("no output: -100.0%") << 0.0 << 0.0 << false;
        QTest::newRow("nominal: +0.0%") << -1.0 << 5.5 << false;
        QTest::newRow("a reading far above nominal") << 99.999 << 99.99 << false;
        QTest::newRow("no output, four decimals") << 0.0 << 35.0 << true;
        QTest::newRow("below zero") << -99.999 << -9.99 << false;
        QTest::newRow("a reading no stand can measure") << 9999.999 << 999.99 << false;
        QTest::newRow("a reading wider than its tile") << 999999.999 << 99999.99 << false;
    }
    void EveryReadingFitsItsTile()
    {
        QFETCH(double, volts);
        QFETCH(double, amps);
        QFETCH(bool, fourDecimals);
        if (fourDecimals)
            Fixture->WriteFile("settings.ini", "[General]\r\nExtended_ADC=24\r\n");
        TMForm& form = Fixture->Open();
        QString chunk;
        for (int i = 0; i <= 11; ++i) {
            // Only the −1 row falls between −2 and 0, so −99.999 is sent as it is. The auxiliary
            // index 11 borrows `NominalVoltage[4]`, the 12 V channel's nominal.
            const double v = volts < 0 && volts > -2 ? NominalVoltage[i + 1 <= 11 ? i + 1 : 4] : volts;
            // Voltages are sent with four decimals and currents with two, for every index from 0
            // to 11.
            chunk += QStringLiteral("!VC;%1;%2;%3;0;0;#").arg(i).arg(v, 0, 'f', 4).arg(amps, 0, 'f', 2);
        }
        Receive(chunk);
        for (int n = 1; n <= 12; ++n) {
            const QWidget* tile = form.FrontPanel[n];
            for (const QLabel* label : tile->findChildren<QLabel*>()) {
                // Hidden and empty labels take no room, so they are skipped.
                if (!label->isVisibleTo(tile) || label->text().isEmpty())
                    continue;
                // The content rectangle excludes the tile's frame, so a label may not cover the
                // border either.
                const QRect room = tile->contentsRect();
                const QString what = label->objectName() + " \"" + label->text() + "\"";
                QVERIFY2(room.contains(label->geometry()), qPrintable(what + " leaves its tile"));
                const auto* fitting = qobject_cast<const TFitLabel*>(label);
                // A `TFitLabel` may draw in a font other than its own. Its width is measured in
                // the font it actually shows.
                const QFont shown = fitting ? fitting->ShownFont() : label->font();
                const int needed = QFontMetrics(shown).horizontalAdvance(label->text());
                // A label narrower than its text's advance would show the text cut off.
                QVERIFY2(label->width() >= needed, qPrintable(what + " is cut"));
            }
            // Tile 12 is the auxiliary rail, which has no deviation or verdict, so it is left out
            // of this check.
            if (n <= 11) {
                const QRect deviation = form.FPVDSensor[n]->geometry();
                // The deviation must end strictly left of the verdict's first pixel.
                QVERIFY2(deviation.right() < form.FPCPStatus[n]->x(),
                         qPrintable(form.FPVDSensor[n]->text() + " runs into the verdict"));
            }
        }
        // With zero volts, the 12 V channel shows (0 − 12) / 12 = −100.0%, which is the widest
        // deviation text.
        if (volts == 0)
            QCOMPARE(form.FPVDSensor[4]->text(), QString("-100.0%"));
    }
};

TARVIK_TEST(LiveDisplayTest)
#include "LiveDisplayTest.moc"
