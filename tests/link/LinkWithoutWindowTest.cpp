// The link, the monitor's frames and the stand runs' frames with no window at all, as the
// command-line tools drive them: every frame still does its work on the program state, what
// the link writes goes to whatever hooks are set, and a frame name nobody handles is unknown.

#include <QPair>
#include <QTest>
#include <optional>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "autotests/RunFrames.h"
#include "autotests/StandRunControls.h"
#include "core/Errors.h"
#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/Connection.h"
#include "link/Dispatcher.h"
#include "link/FrameHandlers.h"
#include "link/LinkControls.h"
#include "monitor/MonitorFrames.h"

Q_DECLARE_METATYPE(TLinkText)

class LinkWithoutWindowTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;
    QList<QPair<TLinkText, QString>> Shown;  // what the link wrote through its text hook

private slots:
    void init()
    {
        Fixture.emplace();
        Shown.clear();
        LinkControls = {};
        StandRunControls = {};
        RegisterMonitorFrameHandlers();
        RegisterRunFrameHandlers();
    }
    void cleanup()
    {
        LinkControls = {};
        SetFrameHandler(QStringLiteral("XYZ"), {});
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void TextsGoThroughTheHook_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<TLinkText>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("fan 2") << "!FAN;900;1250;#" << TLinkText::Fan2 << "FAN2 speed, RPM: 1250";
        QTest::newRow("temperature 3") << "!MT;20;21;22.5;23;#" << TLinkText::Temperature3 << "T3, °C: 22.5";
        QTest::newRow("AC power") << "!MVC;230;1.5;50;345;#" << TLinkText::AcPower << "Power: 345 W";
    }

    void TextsGoThroughTheHook()
    {
        QFETCH(QString, frame);
        QFETCH(TLinkText, which);
        QFETCH(QString, text);
        LinkControls.ShowText = [this](TLinkText w, const QString& t) { Shown.append({w, t}); };
        ProcessReceivedText(frame);
        QVERIFY2(Shown.contains(qMakePair(which, text)), qPrintable(frame));
    }

    // Without any hook the link's own frames still store their values.
    void FramesStoreWithoutHooks()
    {
        ProcessReceivedText(QStringLiteral("!FAN;900;1250;#!VC;0;12.1;3.5;7;100;#"));
        QCOMPARE(ChannelReadings.FanSpeed[2], uint16_t(1250));
        QCOMPARE(ChannelReadings.Current[1], 3.5f);
    }

    // The monitor's and the runs' frames change the program state with no control to write.
    void RegisteredFramesWorkWithoutWindow()
    {
        ProcessReceivedText(QStringLiteral("!REP;M;B;F;C;X;#"));
        QVERIFY(StandIdentified);
        QCOMPARE(ChannelReadings.HardwareReport, QStringList({"M", "B", "F", "C", "X"}));
        ProcessReceivedText(QStringLiteral("!TN;120;#"));
        QVERIFY(ChannelReadings.PwrOkOnReported);
        QCOMPARE(ChannelReadings.PwrOkOnTime, uint16_t(120));
        ProcessReceivedText(QStringLiteral("!AT;#"));
        QVERIFY(CrossLoadRunning);
        ProcessReceivedText(QStringLiteral("!ATE;#"));
        QVERIFY(!CrossLoadRunning);
    }

    // The runs show their state through the hook the window sets, when it is set.
    void RunStateGoesThroughTheHook()
    {
        QList<QPair<TStandRun, bool>> states;
        StandRunControls.ShowRunState = [&states](TStandRun run, bool running) { states.append({run, running}); };
        ProcessReceivedText(QStringLiteral("!NTS;#!NTE;#"));
        StandRunControls = {};
        QVERIFY(states == (QList<QPair<TStandRun, bool>>{{TStandRun::Noise, true}, {TStandRun::Noise, false}}));
    }

    // A handler registered later takes its frame; taken away, the frame is unknown again.
    void TheTableDecidesWhatAFrameDoes()
    {
        QStringList seen;
        SetFrameHandler(QStringLiteral("XYZ"), [&seen](const TParsedCommand& p) { seen << p.Params[0]; });
        TParsedCommand parsed;
        ParseFrame(QStringLiteral("!XYZ;7;#"), parsed);
        QVERIFY(RunFrameHandler(parsed));
        QCOMPARE(seen, QStringList{"7"});
        SetFrameHandler(QStringLiteral("XYZ"), {});
        QVERIFY(!RunFrameHandler(parsed));
        QCOMPARE(seen, QStringList{"7"});
    }

    // With no port handed to it the link says so instead of writing anywhere.
    void SendingWithoutAPortFails()
    {
        bool failed = false;
        try {
            SendCommand(QStringLiteral("!GV;#"));
        } catch (const Exception& e) {
            failed = e.Message.contains(QLatin1String("No port"));
        }
        QVERIFY(failed);
    }
};

TARVIK_TEST(LinkWithoutWindowTest)
#include "LinkWithoutWindowTest.moc"
