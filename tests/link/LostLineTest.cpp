// A worse day on the line, end to end with the real window and the real serial port on a
// pseudo-terminal: the line hangs up at every kind of moment, and a stand answers every poll
// with a frame the program cannot read. The operator is never left stuck: what came before a
// hang-up is kept, one message says what happened, and the next Connect works at once.

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "PtyPeer.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "autotests/ResultStore.h"
#include "config/Calibration.h"
#include "core/ProgramState.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphState.h"
#include "link/ComPort.h"
#include "link/Connection.h"
#include "ui/ChannelControls.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

namespace {

const QByteArray Report = "!REP;Tarvik;ATE-12;2.14;2026-11-03;PSU-TS1;#";
const QString LostLine = "The connection to COM1 was lost (the device was closed or unplugged).";

QString ErrorBox(const QString& text) { return DescribeDialog("Error", ApplicationTitle(), text, TDialogIcon::Error); }

// Point n of a cross-load run: channel k at k.5 V and n A.
QByteArray CrossLoadPointFrame(int n)
{
    QByteArray frame = "!G;" + QByteArray::number(n) + ';';
    for (int k = 1; k <= LoadChannelCount; ++k)
        frame += QByteArray::number(k) + ".5;" + QByteArray::number(n) + ';';
    return frame + '#';
}

QByteArray NoisePointFrame(int n)
{
    QByteArray frame = "!N;" + QByteArray::number(n) + ';';
    for (int k = 1; k <= LoadChannelCount; ++k)
        frame += QByteArray::number(10 * k + n) + ';';
    return frame + '#';
}

QByteArray EfficiencyPointFrame(int n) { return "!FAM;" + QByteArray::number(n) + ";97;8" + QByteArray::number(n) + ";41.5;1200;1350;#"; }

} // namespace

class LostLineTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;
    std::optional<TPtyPeer> Stand;

    // Connects to a stand on a new line and answers the greeting; false when it did not work
    // at once (a dialog, no identification, no poll).
    bool Connect(TMForm& form)
    {
        Stand.emplace(Fixture->Dir(), 1);
        form.bConnect->click();
        if (!Stand->ReadUntil("!!!;#", 2000).contains("!!!;#"))
            return false;
        Stand->Write(Report);
        return QTest::qWaitFor([] { return StandIdentified; }, 2000);
    }

private slots:
    void init() { Fixture.emplace(); }
    void cleanup()
    {
        if (Fixture)
            Fixture->Destroy();
        Stand.reset();
        TARVIK_FINISH_WINDOW(Fixture);
    }

    // For each moment: what came before the hang-up is kept, one message is shown, the next
    // Connect identifies the stand at once, polling resumes and every Start button is enabled.
    void AHangUpAtAnyMomentLeavesTheProgramReady_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("mid-frame") << "mid-frame";
        QTest::newRow("cross-load run") << "KHX";
        QTest::newRow("noise run") << "Noise";
        QTest::newRow("efficiency run") << "PFC";
        QTest::newRow("calibration upload") << "calibration";
        QTest::newRow("SET ALL") << "SET ALL";
        QTest::newRow("modal dialog open") << "dialog";
    }
    void AHangUpAtAnyMomentLeavesTheProgramReady()
    {
        QFETCH(QString, moment);
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=100\r\n");
        TMForm& form = Fixture->Open();
        const QStringList fields{"300", "1200", "1400", "2", "0", "200", "3"};
        for (int n = 1; n <= 7; ++n)
            form.ATEdit[n]->setText(fields[n - 1]);
        QVERIFY(Connect(form));

        QStringList expected{ErrorBox(LostLine)};
        QString status;
        std::function<void()> kept = [] {};
        if (moment == "mid-frame") {
            Stand->Write("!VC;0;3.3;1;0;0;#!VC;3;12");
            QTRY_VERIFY_WITH_TIMEOUT(!ReceiveBuffer.isEmpty(), 2000);
            Stand->HangUp();
            kept = [] { QCOMPARE(FrontVoltageLabelTable[1]->Text(), QString("+3.300 VDC")); };
        } else if (moment == "KHX" || moment == "Noise" || moment == "PFC") {
            // The run's graph is on show: it is painted with the points that came.
            QTabWidget* pages = moment == "KHX" ? form.KHX_GPC : moment == "Noise" ? form.Noise_GPC : form.Eff_GPC;
            const int image = moment == "KHX" ? 11 : moment == "Noise" ? LastNoiseImage : EfficiencyImage;
            form.PC->setCurrentWidget(moment == "KHX" ? form.TabKHX : moment == "Noise" ? form.TabNoise : form.TabEfficiency);
            for (int i = 0; i < pages->count(); ++i) {
                if (Tag(pages->widget(i)) == image)
                    pages->setCurrentIndex(i);
            }
            QCOMPARE(Tag(pages->currentWidget()), image);
            QTRY_VERIFY_WITH_TIMEOUT(GraphDrawnFlags[image], 3000);
            const QImage before = GraphImages[image]->Bitmap().copy();
            QPushButton* start = moment == "KHX" ? form.bATStart : moment == "Noise" ? form.bStartNoise : form.bStartPFC;
            start->click();
            QVERIFY(Stand->ReadUntil("#", 2000).contains("#"));
            QByteArray run = moment == "KHX" ? "!AT;#" : moment == "Noise" ? "!NTS;#" : "!FAMS;#";
            for (int n = 0; n < 3; ++n)
                run += moment == "KHX" ? CrossLoadPointFrame(n) : moment == "Noise" ? NoisePointFrame(n) : EfficiencyPointFrame(n);
            const QByteArray last = moment == "KHX" ? CrossLoadPointFrame(2) : moment == "Noise" ? NoisePointFrame(2) : EfficiencyPointFrame(2);
            Stand->Write(run);
            QTRY_VERIFY_WITH_TIMEOUT(form.DebugMemo->toPlainText().contains("Executed: " + QString::fromLatin1(last)), 3000);
            QVERIFY(!start->isEnabled());
            Stand->HangUp();
            status = moment + (moment == "PFC" ? " interrupted: 3 of 200 points" : " interrupted: 3 of 12,000 points");
            kept = [moment, image, before] {
                QTRY_VERIFY_WITH_TIMEOUT(GraphImages[image]->Bitmap() != before, 3000);
                for (int n = 0; n < 3; ++n) {
                    if (moment == "KHX") {
                        QCOMPARE(CrossLoadAt(11, n).voltage, 11.5f);
                        QCOMPARE(CrossLoadAt(11, n).current, float(n));
                    } else if (moment == "Noise") {
                        QCOMPARE(NoiseAt(11, n), uint16_t(110 + n));
                    } else {
                        QCOMPARE(int(ResultStore.EfficiencyRun.ratios[n].efficiency), 80 + n);
                    }
                }
            };
        } else if (moment == "calibration" || moment == "SET ALL") {
            Stand->ReadFor(150);  // polls on their way
            // The stand reads the polls too; hang up once five of the sequence's frames came.
            const char* marker = moment == "calibration" ? "!STR;" : "!SC;";
            auto heard = std::make_shared<QByteArray>();
            auto timer = new QTimer(&form);
            connect(timer, &QTimer::timeout, timer, [&, heard, timer, marker] {
                *heard += Stand->ReadBlocking(0);
                if (heard->count(marker) >= 5) {
                    Stand->HangUp();
                    timer->stop();
                }
            });
            timer->start(2);
            Stand->Write("!VC;0;3.25;1;0;0;#");
            if (moment == "calibration")
                GuardEvent(UploadCalibration);  // as "Calibrate" runs it
            else
                form.bSetAll1->click();
            delete timer;
            const int sent = static_cast<int>(heard->count(marker));
            QCOMPARE(sent, 5);
            expected = QStringList{ErrorBox(moment == "calibration"
                                                ? QString("The connection to COM1 was lost during the calibration "
                                                          "upload: %1 of 28 registers were written.").arg(sent)
                                                : QString("The connection to COM1 was lost during \"SET ALL 1A LOAD\": "
                                                          "%1 of 11 load currents were sent.").arg(sent))};
            kept = [] { QCOMPARE(FrontVoltageLabelTable[1]->Text(), QString("+3.250 VDC")); };
        } else if (moment == "dialog") {
            // "Start KHX" with a field empty: the operator reads "Incorrect values!" while the
            // stand sends a reading and the line goes.
            form.ATEdit[3]->clear();
            Fixture->Dialogs.WhileShown = [&](const TDialogCall& call) {
                if (call.Text != "Incorrect values!")
                    return;
                Stand->Write("!VC;0;3.4;1;0;0;#");
                QTest::qWait(100);
                Stand->HangUp();
                QTest::qWaitFor([] { return !Connected; }, 5000);
            };
            form.bATStart->click();
            Fixture->Dialogs.WhileShown = nullptr;
            form.ATEdit[3]->setText("1400");
            expected.prepend(DescribeDialog("Message", ApplicationTitle(), "Incorrect values!"));
            kept = [] { QCOMPARE(FrontVoltageLabelTable[1]->Text(), QString("+3.400 VDC")); };
        }

        QTRY_VERIFY_WITH_TIMEOUT(!Connected, 5000);
        QTest::qWait(300);  // a second message would come now
        QCOMPARE(Fixture->Dialogs.TakeAll(), expected);
        kept();
        if (!status.isEmpty())
            QCOMPARE(form.StatusPanel[0]->text(), status);
        QVERIFY(!CrossLoadRunning);
        QVERIFY(form.bConnect->isEnabled() && !form.bDisconnect->isEnabled());

        QVERIFY(Connect(form));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QVERIFY(Stand->ReadUntil("!GV;#", 2000).contains("!GV;#"));
        for (QPushButton* button : {form.bATStart, form.bStartNoise, form.bStartPFC, form.bSTStart})
            QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        for (QPushButton* button : {form.bATStop, form.bStopNoise, form.bStopPFC, form.bSTStop})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        form.bDisconnect->click();
    }

    // "Disconnect" pressed while "SET ALL" sends: the rest stays unsent, and nothing more is
    // said (the operator knows the link is down).
    void ADisconnectDuringSetAllStopsItQuietly()
    {
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=60000\r\n");
        TMForm& form = Fixture->Open();
        QVERIFY(Connect(form));
        auto heard = std::make_shared<QByteArray>();
        QTimer operatorHand;
        connect(&operatorHand, &QTimer::timeout, &form, [&, heard] {
            *heard += Stand->ReadBlocking(0);
            if (heard->count("!SC;") >= 3 && form.bDisconnect->isEnabled())
                form.bDisconnect->click();
        });
        operatorHand.start(2);
        form.bSetAll1->click();
        operatorHand.stop();
        *heard += Stand->ReadFor(100);
        QCOMPARE(heard->count("!SC;"), 3);
        QVERIFY(!Connected && !form.COM->IsOpen());
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    // A stand that answers every poll with a frame that does not convert: the first failure of
    // each kind opens a dialog, every repeat is counted in the status bar and written to the log
    // and the debug console, and Disconnect can be pressed at every moment. The next Connect
    // starts counting afresh.
    void AStandThatAnswersEveryPollWithABadFrame_data()
    {
        QTest::addColumn<bool>("twoKinds");
        QTest::newRow("one kind") << false;
        QTest::newRow("two kinds") << true;
    }
    void AStandThatAnswersEveryPollWithABadFrame()
    {
        QFETCH(bool, twoKinds);
        Fixture->WriteFile("settings.ini", "[General]\r\nWriteLog=1\r\nGVTimeout=10\r\n");
        TMForm& form = Fixture->Open();
        QVERIFY(Connect(form));

        // Ten seconds of the default poll: a hundred answers, every one of them bad.
        const QByteArray badReading = "!VC;3;12,034;4.5;35;110;#";
        const QByteArray badFans = "!FAN;1200;x;#";

        // One answer at a time, each read by the program before the next goes: answers that
        // arrive together would make one chunk, whose bad first frame drops the rest.
        const auto chunks = [&form] { return form.DebugMemo->toPlainText().count("Received: "); };
        const qsizetype before = chunks();
        int answered = 0;
        while (answered < 100) {
            QVERIFY(Stand->ReadUntil("!GV;#", 3000).contains("!GV;#"));
            Stand->Write(twoKinds && answered % 10 == 5 ? badFans : badReading);
            ++answered;
            QVERIFY(QTest::qWaitFor([&] { return chunks() >= before + answered; }, 3000));
        }
        QCOMPARE(form.StatusPanel[0]->text(),
                 QString("Bad frames from the stand: 100, last: '12,034' is not a valid floating point value"));

        QStringList expected{ErrorBox("'12,034' is not a valid floating point value.")};
        if (twoKinds)
            expected << ErrorBox("'x' is not a valid integer value.");
        QCOMPARE(Fixture->Dialogs.TakeAll(), expected);
        const QString line = "Bad frame: " + QString::fromLatin1(badReading) + " ('12,034' is not a valid floating point value)";
        QCOMPARE(form.DebugMemo->toPlainText().count(line), twoKinds ? 89 : 99);

        // Disconnect is there: the program stops polling and says nothing.
        QVERIFY(form.bDisconnect->isEnabled());
        form.bDisconnect->click();
        QVERIFY(!Connected && !form.COM->IsOpen());
        Stand->ReadFor(50);
        QCOMPARE(Stand->ReadFor(300), QByteArray());
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        const QStringList logs = QDir(Fixture->Path("log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(Fixture->ReadFile("log/" + logs[0]).count((": " + line + "\r\n").toLatin1()), twoKinds ? 89 : 99);

        // A new connection shows the first bad frame again.
        QVERIFY(Connect(form));
        Stand->ReadUntil("!GV;#", 2000);
        Stand->Write(badReading);
        QTRY_COMPARE_WITH_TIMEOUT(Fixture->Dialogs.Calls.size(), 1, 3000);
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{expected.first()});
        form.bDisconnect->click();
    }
};

TARVIK_TEST(LostLineTest)
#include "LostLineTest.moc"
