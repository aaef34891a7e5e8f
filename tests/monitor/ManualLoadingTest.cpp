// Manual loading as the operator uses it: the power check of each rail group, the inverted
// load bars and their fields, "Set" and "SET ALL" with the frames they put on the wire, and
// the bars following a new maximum current.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <optional>

#include "HandPlayedStand.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "WireListener.h"
#include "core/AppSettings.h"
#include "core/ProgramState.h"
#include "monitor/ManualLoading.h"
#include "ui/MainForm.h"
#include "ui/ControlBuilders.h"

using Settings = QList<int>;  // load channels 1..11 in order; missing ones are 0

namespace {
// Builds the 1-based settings array that the power check takes. Entry n gets amps[n-1], and the
// rest stay zero from the value-initialisation. Each value is cast to uint8_t, so only 0..255 come
// through unchanged.
IndexedArray<uint8_t, 1, LoadChannelCount> MakeSettings(const Settings& amps)
{
    IndexedArray<uint8_t, 1, LoadChannelCount> settings{};
    for (int n = 1; n <= amps.size(); ++n)
        settings[n] = static_cast<uint8_t>(amps[n - 1]);
    return settings;
}

// Reads the stored setting of every channel back into a list, so a test can compare them all at
// once against Settings(11, x), a list of eleven equal values.
Settings CurrentSettings()
{
    Settings amps;
    for (int n = 1; n <= LoadChannelCount; ++n)
        amps << LoadSettings[n];
    return amps;
}

// Casts channel n's slider to the bar type. qobject_cast gives null if the form holds a plain
// slider there, which is why the thumb test checks the pointer before using it.
TTrackBar* Bar(int n) { return qobject_cast<TTrackBar*>(MForm->PSUCBar[n]); }

// Builds the text the dialog fixture records for an error box with the application title, so a
// comparison with Dialogs.TakeAll matches it character for character.
QString ErrorBox(const QString& text) { return DescribeDialog("Error", ApplicationTitle(), text, TDialogIcon::Error); }
} // namespace

// Each test gets a freshly opened window from init. The connected tests also get a pseudo-terminal
// peer that plays the stand and reads the frames the window writes. LoadSettings and AppSettings
// are read and written directly, so tests check them as well as the widgets.
class ManualLoadingTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;
    // Stays empty until OpenConnected fills it. A window opened with Fixture->Open() alone has no
    // port open, and its sends end in the closed-port error box.
    std::optional<TPtyPeer> Stand;

    // The operator types `text` into channel n's field and presses Enter.
    void Type(int n, const QString& text)
    {
        // Clearing first makes the typed text replace the old one. keyClicks goes through the
        // field's input filter as real typing does, unlike setText. Only Return commits the field,
        // so text set without it is not the setting.
        QLineEdit* edit = MForm->PSUCEdit[n];
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Opens the window with the hand-played stand connected and keeps its peer in Stand, which
    // cleanup drops only after the window is destroyed.
    TMForm& OpenConnected() { return OpenWithHandPlayedStand(*Fixture, Stand); }

private slots:
    void init() { Fixture.emplace(); }
    // QtTest calls this after every test, a failed one too, so the next init always starts from a
    // new fixture and no peer.
    void cleanup()
    {
        if (Fixture)
            Fixture->Destroy();
        Stand.reset();
        TARVIK_FINISH_WINDOW(Fixture);
    }

    // Each row holds the other channels' settings, the current and channel under test, and the two
    // power limits. Power is amps times the rail's voltage: the second row gives 16 × 3.3 = 52.8 W
    // plus 10 × 5 = 50 W, which is 102.8 W, over 100. The +5V rows show the limit is inclusive: 20
    // × 5 = 100 W passes, while 21 A gives 105 W.
    void PowerCheckOfEachRailGroup_data()
    {
        QTest::addColumn<Settings>("others");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("channel");
        QTest::addColumn<double>("lowLimit");
        QTest::addColumn<double>("highLimit");
        QTest::addColumn<bool>("within");
        // +3.3V and +5V share the first limit.
        QTest::newRow("+3.3V 15 A beside +5V 10 A: 99.5 W of 100") << Settings{0, 10} << 15 << 1 << 100.0 << 1200.0 << true;
        QTest::newRow("+3.3V 16 A beside +5V 10 A: 102.8 W of 100") << Settings{0, 10} << 16 << 1 << 100.0 << 1200.0 << false;
        QTest::newRow("+5V 10 A beside +3.3V 15 A") << Settings{15, 0} << 10 << 2 << 100.0 << 1200.0 << true;
        QTest::newRow("+5V at exactly the limit") << Settings{0, 0} << 20 << 2 << 100.0 << 1200.0 << true;
        QTest::newRow("+5V one ampere over") << Settings{0, 0} << 21 << 2 << 100.0 << 1200.0 << false;
        // 30 A × 3.3 V = 99 W fits the 100 W low limit only because the eight +12V rails at 30 A
        // each are left out of the first group.
        QTest::newRow("the +12V rails do not count for +3.3V") << Settings{0, 0, 0, 30, 30, 30, 30, 30, 30, 30, 30}
                                                               << 30 << 1 << 100.0 << 100.0 << true;
        // The +12V rails share the second limit.
        QTest::newRow("+12V8 30 A with the others at 10 A: exactly 1200 W")
            << Settings{0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10} << 30 << 11 << 300.0 << 1200.0 << true;
        // Channel 11's 31 A adds 372 W to the seven other +12V rails' 7 × 10 × 12 = 840 W, making
        // 1212 W, over 1200. The row before, with 30 A, makes exactly 1200 W and passes.
        QTest::newRow("+12V8 31 A with the others at 10 A")
            << Settings{0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10} << 31 << 11 << 300.0 << 1200.0 << false;
        // 100 A × 12 V = 1200 W passes only if the new 100 A replaces channel 4's old 100 A; added
        // to it, the total would be 2400 W.
        QTest::newRow("a +12V channel's own old setting is replaced, not added")
            << Settings{0, 0, 0, 100} << 100 << 4 << 300.0 << 1200.0 << true;
        QTest::newRow("+3.3V and +5V do not count for +12V") << Settings{200, 200, 200} << 100 << 4 << 0.0 << 1200.0
                                                             << true;
        // The standby rail is never limited.
        QTest::newRow("+5Vstb at 255 A against no power at all") << Settings{255, 255} << 255 << 3 << 0.0 << 0.0 << true;
    }
    // LoadWithinLimits is called on an array built from the row, with no window open, so only its
    // arithmetic is under test.
    void PowerCheckOfEachRailGroup()
    {
        QFETCH(Settings, others);
        QFETCH(int, current);
        QFETCH(int, channel);
        QFETCH(double, lowLimit);
        QFETCH(double, highLimit);
        QFETCH(bool, within);
        QCOMPARE(LoadWithinLimits(MakeSettings(others), current, channel, TLoadPowerLimits{lowLimit, highLimit}), within);
    }

    // With both limit fields empty the limits fall back to 300 W and 1200 W. Changing field 1
    // between calls changes the answer, so the limits are read at each check rather than kept from
    // an earlier one: 16 × 3.3 = 52.8 W fails at 50 W and passes at 60 W.
    void TheLimitsComeFromTheFrontPanelAtEachCheck()
    {
        TMForm& form = Fixture->Open();
        form.ATEdit[1]->setText(QString());
        form.ATEdit[2]->setText(QString());
        QCOMPARE(FrontPanelLoadLimits().LowVoltage, 300.0);
        QCOMPARE(FrontPanelLoadLimits().HighVoltage, 1200.0);
        form.ATEdit[1]->setText("50");
        QVERIFY(LoadPowerCheck(15, 1));   // 49.5 W
        QVERIFY(!LoadPowerCheck(16, 1));  // 52.8 W
        form.ATEdit[1]->setText("60");
        QVERIFY(LoadPowerCheck(16, 1));
    }

    // The bar is inverted, its value being the maximum minus the setting. Value 20 on the 0..20
    // bar is 0 A with the thumb near the bottom, and value 0 is the full 20 A at the top.
    void TheBarsShowTheMaximumAtTheTop()
    {
        TMForm& form = Fixture->Open();
        // +3.3V: 20 A at most by default. No load: the thumb at the bottom end.
        TTrackBar* bar = Bar(1);
        QVERIFY(bar);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 20);
        QCOMPARE(bar->value(), 20);
        QVERIFY2(bar->ThumbRect().center().y() > bar->height() * 3 / 4,
                 qPrintable(QString::number(bar->ThumbRect().center().y())));
        // Up on the keyboard moves the thumb up: one ampere more.
        bar->setFocus();
        // Key_Up lowers the bar's value from 20 to 19, which the form turns into 20 − 19 = 1 A and
        // an estimate of 1 × 3.3 = 3.30 W.
        QTest::keyClick(bar, Qt::Key_Up);
        QCOMPARE(bar->value(), 19);
        QCOMPARE(LoadSettings[1], uint8_t(1));
        QCOMPARE(form.EstPower[1]->text(), QString("3.30 W"));
        // Remembers the thumb's height at 1 A, so the step back to 0 A can be shown to move it
        // lower.
        const int oneAmpY = bar->ThumbRect().center().y();
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(LoadSettings[1], uint8_t(0));
        QVERIFY(bar->ThumbRect().center().y() > oneAmpY);
        // The full current: the thumb at the top end.
        Type(1, "20");
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->ThumbRect().center().y() < bar->height() / 4);
    }

    // A 100 W low limit with +5V at 10 A (50 W) leaves 50 W for +3.3V. 15 A is 49.5 W and is
    // taken, but 16 A would be 52.8 W, so the bar returns to 20 − 15 = 5.
    void AMovedBarIsCheckedAndSpringsBack()
    {
        TMForm& form = Fixture->Open();
        form.ATEdit[1]->setText("100");
        Type(2, "10");  // +5V: 50 W
        QCOMPARE(LoadSettings[2], uint8_t(10));
        QCOMPARE(form.EstPower[2]->text(), QString("50.00 W"));
        QSlider* bar = form.PSUCBar[1];
        bar->setValue(20 - 15);  // as a drag does
        QCOMPARE(LoadSettings[1], uint8_t(15));
        QCOMPARE(form.PSUCEdit[1]->text(), QString("15"));
        QCOMPARE(form.EstPower[1]->text(), QString("49.50 W"));
        bar->setValue(20 - 16);
        QCOMPARE(bar->value(), 20 - 15);
        QCOMPARE(LoadSettings[1], uint8_t(15));
        QCOMPARE(form.PSUCEdit[1]->text(), QString("15"));
        QCOMPARE(form.EstPower[1]->text(), QString("49.50 W"));
        // Nothing is sent by moving a bar: there is no port open, and no dialog says so.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    // Every row runs with the low limit at 1 W and the high limit at 1200 W, as the test sets
    // them.
    void EnterInASetpointField_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("shown");
        // +12V4: 30 A at most by default.
        QTest::newRow("a value") << 7 << "12" << 12 << "12";
        // The typed value passes through a byte first: 260 − 256 = 4 A.
        QTest::newRow("260 wraps to 4") << 7 << "260" << 4 << "4";
        // 40 A × 12 V = 480 W passes the 1200 W check, and the setting is then capped to the 30 A
        // maximum.
        QTest::newRow("above the maximum ends at the maximum") << 7 << "40" << 30 << "30";
        // 101 A × 12 V = 1212 W is over 1200, so the value is refused even though a cap would have
        // made it 30 A; the setting stays 0.
        QTest::newRow("refused: the text returns to the setting") << 7 << "101" << 0 << "0";
        // The field's filter drops the letter, so "12" is what arrives.
        QTest::newRow("letters never reach the field") << 7 << "1a2" << 12 << "12";
        // 10 A × 5 V = 50 W is far over the 1 W low limit, yet the standby rail takes it.
        QTest::newRow("+5Vstb up to its maximum whatever the limits") << 3 << "10" << 10 << "10";
    }
    // The bar, the field and the estimate must all agree with the stored setting.
    // EstimatedPowerText gives the expected label, so the row needs no voltage of its own.
    void EnterInASetpointField()
    {
        QFETCH(int, channel);
        QFETCH(QString, typed);
        QFETCH(int, setting);
        QFETCH(QString, shown);
        TMForm& form = Fixture->Open();
        form.ATEdit[1]->setText("1");
        form.ATEdit[2]->setText("1200");
        Type(channel, typed);
        QCOMPARE(int(LoadSettings[channel]), setting);
        QCOMPARE(form.PSUCEdit[channel]->text(), shown);
        QCOMPARE(form.PSUCBar[channel]->value(), form.PSUCBar[channel]->maximum() - setting);
        QCOMPARE(form.EstPower[channel]->text(), EstimatedPowerText(channel, setting));
    }

    // Each bad input gives one error box and leaves every channel at 0 A. The '12x' error comes at
    // Enter in channel 4, so the high-limit field is parsed during the check. Bar 4 at 25 is
    // channel 4's default maximum minus 0 A.
    void AFieldThatIsNotANumberIsReportedAndChangesNothing()
    {
        TMForm& form = Fixture->Open();
        Type(4, "");
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ErrorBox("'' is not a valid integer value.")});
        form.ATEdit[2]->setText("12x");  // pasted: the field's filter does not see it
        Type(4, "5");
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ErrorBox("'12x' is not a valid integer value.")});
        QCOMPARE(CurrentSettings(), Settings(11, 0));
        QCOMPARE(form.PSUCBar[4]->value(), 25);
        form.ATEdit[2]->setText("1200");  // the exit saves the field
    }

    // Each "Set" sends its own channel's stored setting as "!SC;<channel − 1>;<two digits>;#".
    // bSet[5] sends index 4 with 00 although channel 4 was just moved to 5 A. bSet[4] sends 05,
    // not the 9 left unentered in its field.
    void SetSendsTheStoredSettingOfItsOwnChannel()
    {
        TMForm& form = OpenConnected();
        form.PSUCBar[4]->setValue(25 - 5);
        form.bSet[5]->click();
        QCOMPARE(Stand->ReadUntil("#", 1000), QByteArray("!SC;4;00;#"));
        form.PSUCEdit[4]->setText("9");  // typed, not entered: not the setting
        form.bSet[4]->click();
        QCOMPARE(Stand->ReadUntil("#", 1000), QByteArray("!SC;3;05;#"));
        Type(11, "20");
        form.bSet[11]->click();
        QCOMPARE(Stand->ReadUntil("#", 1000), QByteArray("!SC;10;20;#"));
    }

    // Each row names a button by its object name: one on the manual-loading page and one on the
    // front panel, for each of 1 A and 0 A.
    void SetAllSetsEveryChannelAndSendsElevenFrames_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("amps");
        QTest::newRow("manual-loading page, 1 A") << "bSetAll1" << 1;
        QTest::newRow("front panel, 1 A") << "AdvGlowButton3" << 1;
        QTest::newRow("manual-loading page, 0 A") << "bSetAll0" << 0;
        QTest::newRow("front panel, 0 A") << "AdvGlowButton5" << 0;
    }
    void SetAllSetsEveryChannelAndSendsElevenFrames()
    {
        QFETCH(QString, button);
        QFETCH(int, amps);
        TMForm& form = OpenConnected();
        // Channel 4 holds 7 A beforehand, so the 0 A rows show that SET ALL overwrites a nonzero
        // setting too.
        Type(4, "7");
        // Limits so low that no check would let 1 A through: SET ALL does not check.
        form.ATEdit[1]->setText("1");
        form.ATEdit[2]->setText("1");
        form.findChild<QPushButton*>(button)->click();
        QCOMPARE(CurrentSettings(), Settings(11, amps));
        // The expected bytes are eleven frames with wire indices 0..10 in order, each with the
        // amps zero-padded to two digits, e.g. "!SC;0;01;#" through "!SC;10;01;#".
        QByteArray expected;
        for (int n = 0; n <= 10; ++n)
            expected += QStringLiteral("!SC;%1;%2;#").arg(n).arg(amps, 2, 10, QChar('0')).toLatin1();
        QCOMPARE(Stand->ReadUntil(expected, 3000), expected);
        for (int n = 1; n <= 11; ++n) {
            QCOMPARE(form.PSUCEdit[n]->text(), QString::number(amps));
            QCOMPARE(form.PSUCBar[n]->value(), form.PSUCBar[n]->maximum() - amps);
        }
        // At 1 A each estimate equals the rail's voltage: 3.3, 5, 5 and 12 W for channels 1 to 4.
        if (amps == 1) {
            const QStringList labels{form.EstPower[1]->text(), form.EstPower[2]->text(), form.EstPower[3]->text(),
                                     form.EstPower[4]->text()};
            QCOMPARE(labels, (QStringList{"3.30 W", "5.00 W", "5.00 W", "12.00 W"}));
        }
    }

    void SetAllLeavesItsFramesAtLeast50msApart()
    {
        TMForm& form = OpenConnected();
        form.bSetAll1->click();  // returns when the last frame has gone and its wait is over
        // All eleven frames must already be readable within 20 ms of the click returning. No
        // dialog shows the port stayed open throughout.
        QCOMPARE(Stand->ReadFor(20).count("!SC;"), 11);
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    // The pause between two frames counts from the moment the first has been written to the
    // port. A busy event loop (here one event that takes 300 ms, pending when the button is
    // pressed) holds the first frame back; the second must still leave 50 ms after it. Lower
    // bounds only, over the whole span: ten pauses of 50 ms less 25 ms for the listener.
    void SetAllFramesLeaveAtLeast50msApartOnTheWire_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("quiet event loop") << false;
        QTest::newRow("busy event loop") << true;
    }
    void SetAllFramesLeaveAtLeast50msApartOnTheWire()
    {
        QFETCH(bool, busy);
        TMForm& form = OpenConnected();
        TWireListener wire(*Stand);
        if (busy)
            QMetaObject::invokeMethod(&form, [] { QThread::msleep(300); }, Qt::QueuedConnection);
        form.bSetAll1->click();
        const QList<TWireFrame> frames = wire.WaitForFrames(11, 5000);
        QCOMPARE(frames.size(), 11);
        for (int n = 0; n <= 10; ++n)
            QCOMPARE(frames[n].Text, QStringLiteral("!SC;%1;01;#").arg(n).toLatin1());
        // Eleven frames leave ten gaps, so the span from first to last must reach 10 × 50 − 25 =
        // 475 ms.
        const qint64 span = frames.last().Ms - frames.first().Ms;
        QVERIFY2(span >= 10 * 50 - 25, qPrintable(QString::number(span)));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    // With no stand connected no port is open. The settings still change to 1 A on every channel,
    // and one error box is the only sign that nothing was sent.
    void SetAllOnAClosedPortChangesTheSettingsAndSendsNothing()
    {
        TMForm& form = Fixture->Open();
        form.bSetAll1->click();
        QCOMPARE(CurrentSettings(), Settings(11, 1));
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{ErrorBox("Can't perform this operation on a closed port.")});
    }

    // Channels 4 and 5 are raised to 35 A so that 5 A and 25 A both fit (bar 5 at 35 − 25 = 10).
    // Lowered to 20 A, channel 4 keeps 5 A with its bar at 15, while channel 5 is capped to 20 A:
    // bar 0 and 20 × 12 = 240 W.
    void ASmallerMaximumKeepsWhatStillFits()
    {
        TMForm& form = Fixture->Open();
        AppSettings.DutDescription.MaxCurrent[4] = 35;
        AppSettings.DutDescription.MaxCurrent[5] = 35;
        RefreshLoadControls();
        Type(4, "5");
        Type(5, "25");
        QCOMPARE(form.PSUCBar[5]->value(), 10);
        AppSettings.DutDescription.MaxCurrent[4] = 20;
        AppSettings.DutDescription.MaxCurrent[5] = 20;
        RefreshLoadControls();
        QCOMPARE(LoadSettings[4], uint8_t(5));
        QCOMPARE(LoadSettings[5], uint8_t(20));
        QCOMPARE(form.PSUCBar[4]->maximum(), 20);
        QCOMPARE(form.PSUCBar[4]->value(), 15);
        QCOMPARE(form.PSUCBar[5]->value(), 0);
        QCOMPARE(form.PSUCEdit[5]->text(), QString("20"));
        QCOMPARE(form.EstPower[5]->text(), QString("240.00 W"));
        // A larger maximum again moves no setting.
        AppSettings.DutDescription.MaxCurrent[5] = 35;
        RefreshLoadControls();
        QCOMPARE(LoadSettings[5], uint8_t(20));
        // Raised back to 35 A, only the bar moves, to 35 − 20 = 15.
        QCOMPARE(form.PSUCBar[5]->value(), 15);
    }

    // A lowered maximum caps the setting, also when the bar already stands at its top and so
    // does not move; "Set" then sends the capped setting.
    void ALoweredMaximumAlwaysCapsTheSetting_data()
    {
        QTest::addColumn<int>("oldMax");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("newMax");
        QTest::addColumn<int>("capped");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("25 A of 35, maximum 20") << 35 << 25 << 20 << 20 << QByteArray("!SC;3;20;#");
        QTest::newRow("25 A at the top, maximum 20") << 25 << 25 << 20 << 20 << QByteArray("!SC;3;20;#");
        QTest::newRow("30 A at the top, maximum 0") << 30 << 30 << 0 << 0 << QByteArray("!SC;3;00;#");
        QTest::newRow("30 A at the top, maximum 29") << 30 << 30 << 29 << 29 << QByteArray("!SC;3;29;#");
        QTest::newRow("5 A of 35, maximum 20") << 35 << 5 << 20 << 5 << QByteArray("!SC;3;05;#");
        QTest::newRow("20 A at the top, the same maximum") << 20 << 20 << 20 << 20 << QByteArray("!SC;3;20;#");
        QTest::newRow("20 A at the top, maximum raised") << 20 << 20 << 35 << 20 << QByteArray("!SC;3;20;#");
    }
    // The old maximum is applied and the setting typed before the new maximum comes in, so rows
    // where the setting equals the old maximum start with the bar at value 0.
    void ALoweredMaximumAlwaysCapsTheSetting()
    {
        QFETCH(int, oldMax);
        QFETCH(int, setting);
        QFETCH(int, newMax);
        QFETCH(int, capped);
        QFETCH(QByteArray, sent);
        TMForm& form = OpenConnected();
        AppSettings.DutDescription.MaxCurrent[4] = uint16_t(oldMax);
        RefreshLoadControls();
        Type(4, QString::number(setting));
        QCOMPARE(LoadSettings[4], uint8_t(setting));
        AppSettings.DutDescription.MaxCurrent[4] = uint16_t(newMax);
        RefreshLoadControls();
        QCOMPARE(LoadSettings[4], uint8_t(capped));
        QCOMPARE(form.PSUCBar[4]->maximum(), newMax);
        QCOMPARE(form.PSUCBar[4]->value(), newMax - capped);
        QCOMPARE(form.PSUCEdit[4]->text(), QString::number(capped));
        // A +12V channel's estimate is the capped amps × 12 V, e.g. 29 A gives "348.00 W" and 0 A
        // gives "0.00 W".
        QCOMPARE(form.EstPower[4]->text(), QString("%1.00 W").arg(capped * 12));
        form.bSet[4]->click();
        QCOMPARE(Stand->ReadUntil("#", 1000), sent);
    }
};

TARVIK_TEST(ManualLoadingTest)
#include "ManualLoadingTest.moc"
