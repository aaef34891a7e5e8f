/*
 * Checks the stand simulator in two ways. First, in process: bytes go into TStandSimulator through
 * Receive and come back through TakeOutput or NextChunk. Second, as the real program talking over
 * a pseudo-terminal. Frames cuts the output into '!'…'#' frames and parses each with ParseFrame;
 * Ask pairs one request with its parsed answer, and the Polled helpers pick a load channel's VC
 * frame out of a poll answer. TSimProcess starts the program, takes the device path from its first
 * line of stdout, opens that device raw, and reads with poll until a predicate is met or the line
 * hangs up. The tests cover answer layouts, how believable the readings are, the frame counts of
 * each run kind, injected faults, and repeatability under a seed.
 */
#include <QBitArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "StandSimulator.h"
#include "TestRegistry.h"
#include "link/CommandSet.h"

namespace {

// One frame's raw bytes, from '!' through '#', together with what ParseFrame made of them.
struct TFrame {
    QByteArray Text;
    TParsedCommand Parsed;
    QString Name() const { return Parsed.Command; }
    QString Field(int i) const { return Parsed.Params[i]; }
    // Counts fields from the start until the first empty one or ParsedCommandMaxParams is reached.
    // An empty field in the middle therefore ends the count: for fields a, b, "", c the result is
    // 2.
    int FieldCount() const
    {
        int n = 0;
        while (n < ParsedCommandMaxParams && !Parsed.Params[n].isEmpty())
            ++n;
        return n;
    }
};

// Cuts the stand's output into frames; anything outside a frame is a test failure unless allowed.
QList<TFrame> Frames(const QByteArray& bytes, QByteArray* outside = nullptr)
{
    // Scans for each '!' and the next '#' after it. Bytes before a '!' go to `outside`. A '!' with
    // no later '#' ends the scan, and that unfinished tail is dropped rather than counted as
    // outside. For example, "xx!GV;#yy" yields one frame "!GV;#" and outside "xxyy".
    QList<TFrame> frames;
    int pos = 0;
    while (pos < bytes.size()) {
        const int bang = bytes.indexOf('!', pos);
        if (bang < 0) {
            if (outside)
                *outside += bytes.mid(pos);
            break;
        }
        if (outside)
            *outside += bytes.mid(pos, bang - pos);
        const int hash = bytes.indexOf('#', bang);
        if (hash < 0)
            break;
        TFrame frame;
        frame.Text = bytes.mid(bang, hash - bang + 1);
        // The parse result is not checked, so a frame the parser rejects is still returned;
        // GarbageNeverBreaksTheStand relies on the names to catch such frames.
        ParseFrame(QString::fromLatin1(frame.Text), frame.Parsed);
        frames.append(frame);
        pos = hash + 1;
    }
    return frames;
}

QList<TFrame> Ask(TStandSimulator& stand, const QByteArray& request)
{
    // The whole request is fed in one piece and all output is taken at once. Stray bytes only
    // raise a warning here; tests that must forbid them call Frames with `outside` themselves.
    stand.Receive(request);
    QByteArray outside;
    const QList<TFrame> frames = Frames(stand.TakeOutput(), &outside);
    if (!outside.isEmpty())
        qWarning("bytes outside frames: %s", outside.constData());
    return frames;
}

QStringList Names(const QList<TFrame>& frames)
{
    QStringList names;
    for (const TFrame& f : frames)
        names << f.Name();
    return names;
}

// IsInteger accepts digits only, with no sign. IsDecimal needs digits on both sides of a single
// point, so "5" and "5." both fail it.
bool IsInteger(const QString& s) { return QRegularExpression("^[0-9]+$").match(s).hasMatch(); }
bool IsDecimal(const QString& s) { return QRegularExpression("^[0-9]+\\.[0-9]+$").match(s).hasMatch(); }

// Returns NaN for unreadable text. Every < or > comparison with NaN is false, so a bad reading
// fails the range checks instead of slipping through.
double Number(const QString& s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : qQNaN();
}

// Voltage of load channel 1..11 in a poll answer.
double PolledVolts(const QList<TFrame>& frames, int loadChannel)
{
    // Load channels 1 to 11 are sent as VC frames whose field 0 is the channel minus one (0 to
    // 10). Volts are in field 1 and amps in field 2. Gives NaN when the channel is absent.
    for (const TFrame& f : frames)
        if (f.Name() == "VC" && f.Field(0) == QString::number(loadChannel - 1))
            return Number(f.Field(1));
    return qQNaN();
}

double PolledAmps(const QList<TFrame>& frames, int loadChannel)
{
    for (const TFrame& f : frames)
        if (f.Name() == "VC" && f.Field(0) == QString::number(loadChannel - 1))
            return Number(f.Field(2));
    return qQNaN();
}

// Returns a pointer into `frames`, valid only while that list lives, or nullptr when no frame has
// the name.
const TFrame* Find(const QList<TFrame>& frames, const QString& name)
{
    for (const TFrame& f : frames)
        if (f.Name() == name)
            return &f;
    return nullptr;
}

// The fixed order of a poll answer, 17 frames in all: VC frames numbered 0 to 12, then MT, FAN,
// MVC and ERR.
const QStringList PollAnswerNames = {"VC", "VC", "VC", "VC", "VC", "VC", "VC", "VC", "VC", "VC",
                                     "VC", "VC", "VC", "MT", "FAN", "MVC", "ERR"};

// --- the real program on a real pseudo-terminal ---------------------------------------------

struct TSimProcess {
    QProcess Process;
    QString Device;
    int Fd = -1;

    // The first complete line on the program's stdout is taken as the device path. Each wait is
    // limited to 10 s, and a blank line counts as failure.
    bool Start(const QStringList& args)
    {
        Process.setProgram(QStringLiteral(TARVIK_STAND_SIM));
        Process.setArguments(args);
        Process.start();
        if (!Process.waitForStarted(10000))
            return false;
        while (!Process.canReadLine())
            if (!Process.waitForReadyRead(10000))
                return false;
        Device = QString::fromLocal8Bit(Process.readLine()).trimmed();
        return !Device.isEmpty();
    }

    bool Open()
    {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK
        // makes read return at once, so the loop in ReadUntil never blocks.
        Fd = ::open(Device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Fd < 0)
            return false;
        termios tio{};
        if (::tcgetattr(Fd, &tio) != 0)
            return false;
        ::cfmakeraw(&tio);
        // Raw mode turns off echo, line buffering and CR/LF translation, so frame bytes pass
        // through unchanged in both directions.
        return ::tcsetattr(Fd, TCSANOW, &tio) == 0;
    }

    // A single write; true only if all bytes were accepted at once.
    bool Send(const QByteArray& bytes) { return ::write(Fd, bytes.constData(), bytes.size()) == bytes.size(); }

    // Reads until `enough` says so, the line hangs up or the guard time runs out.
    // Returns the bytes; `hungUp` tells whether the line went away.
    QByteArray ReadUntil(const std::function<bool(const QByteArray&)>& enough, bool& hungUp, int guardMs = 20000)
    {
        QByteArray got;
        hungUp = false;
        QElapsedTimer guard;
        guard.start();
        // The predicate is checked before every poll, including once on the empty buffer. Polling
        // in 200 ms slices keeps the guard time checked even while nothing arrives.
        while (!enough(got) && guard.elapsed() < guardMs) {
            pollfd fd{Fd, POLLIN, 0};
            if (::poll(&fd, 1, 200) < 0)
                break;
            if (fd.revents & POLLIN) {
                char buffer[4096];
                const ssize_t n = ::read(Fd, buffer, sizeof buffer);
                if (n > 0) {
                    got.append(buffer, static_cast<int>(n));
                    // After data arrives, the loop goes straight back to the predicate so the
                    // reader stops as soon as it has enough.
                    continue;
                }
                // On a pseudo-terminal, a read of 0 bytes or EIO means the program closed its side
                // of the line. With no data available (EAGAIN), the loop falls through to the
                // revents check instead.
                if (n == 0 || errno == EIO) {
                    hungUp = true;
                    break;
                }
            }
            if (fd.revents & (POLLHUP | POLLERR)) {
                hungUp = true;
                break;
            }
        }
        return got;
    }

    // The descriptor is closed first. The program is then killed if it is still running, so a
    // failed check leaves no simulator process behind.
    ~TSimProcess()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
};

}  // namespace


class StandSimTest : public QObject {
    Q_OBJECT

private slots:
    void GreetingGivesTheHardwareReport()
    {
        TStandSimulator stand;
        const QList<TFrame> frames = Ask(stand, "!!!;#");
        QCOMPARE(Names(frames), QStringList{"REP"});
        // The report has five fields, and none may contain a delimiter that would split or end a
        // frame.
        QCOMPARE(frames[0].FieldCount(), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!frames[0].Field(i).contains(QRegularExpression("[;!#]")));
        QCOMPARE(frames[0].Field(0), QString("Tarvik"));
    }

    void PollGivesEveryReadingInOrder()
    {
        TStandSimulator stand;
        // The same poll is checked twice: first with the unit off, then after switching it on.
        for (bool on : {false, true}) {
            if (on)
                QCOMPARE(Names(Ask(stand, "!PN;#")), QStringList{"TN"});
            const QList<TFrame> frames = Ask(stand, "!GV;#");
            QCOMPARE(Names(frames), PollAnswerNames);
            // The first 13 frames must be VC with field 0 numbered 0 to 12 in order. The first 11
            // carry two decimal and two integer fields; frames 11 and 12 carry two fields.
            for (int i = 0; i < 13; ++i)
                QCOMPARE(frames[i].Field(0), QString::number(i));
            for (int i = 0; i < 11; ++i) {
                QCOMPARE(frames[i].FieldCount(), 5);
                QVERIFY2(IsDecimal(frames[i].Field(1)) && IsDecimal(frames[i].Field(2)), frames[i].Text);
                QVERIFY2(IsInteger(frames[i].Field(3)) && IsInteger(frames[i].Field(4)), frames[i].Text);
            }
            QCOMPARE(frames[11].FieldCount(), 2);
            QCOMPARE(frames[12].FieldCount(), 2);
            QCOMPARE(frames[13].FieldCount(), 4);  // MT
            QCOMPARE(frames[14].FieldCount(), 2);  // FAN
            QCOMPARE(frames[15].FieldCount(), 4);  // MVC
            QCOMPARE(frames[16].Field(0), QString("0"));

            // Switched off only +5Vstb is alive; switched on every rail is near its nominal voltage.
            const double nominal[] = {3.3, 5, 5, 12, 12, 12, 12, 12, 12, 12, 12};
            for (int ch = 1; ch <= 11; ++ch) {
                const double v = PolledVolts(frames, ch);
                // Readings must be within 7 % of nominal; for a 12 V rail that is 12 ± 0.84 V.
                // Channel 3 must be live even when the unit is off, as the comment above says.
                if (on || ch == 3)
                    QVERIFY2(qAbs(v - nominal[ch - 1]) < 0.07 * nominal[ch - 1], frames[ch - 1].Text);
                else
                    QVERIFY2(v < 0.1, frames[ch - 1].Text);
            }
            QVERIFY(qAbs(Number(frames[12].Field(1)) - 5.0) < 0.2);
            // frames[11] must read above 11 V exactly when the unit is on, while frames[12] stays
            // near 5 V in both states.
            QCOMPARE(Number(frames[11].Field(1)) > 11.0, on);
        }
    }

    void LoadsPullTheirRailDown_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("amps");
        QTest::newRow("+3.3V 20 A") << 1 << 20;
        QTest::newRow("+5V 15 A") << 2 << 15;
        QTest::newRow("+5Vstb 2 A") << 3 << 2;
        QTest::newRow("+12V1 30 A") << 4 << 30;
        QTest::newRow("+12V8 25 A") << 11 << 25;
    }
    void LoadsPullTheirRailDown()
    {
        QFETCH(int, channel);
        QFETCH(int, amps);
        TStandSimulator stand;
        Ask(stand, "!PN;#");
        const QList<TFrame> idle = Ask(stand, "!GV;#");
        // The channel is sent zero-based: load channel 4 at 30 A becomes "!SC;3;30;#". A setting
        // gets no answer, but it is stored.
        QVERIFY(Ask(stand, "!SC;" + QByteArray::number(channel - 1) + ";" + QByteArray::number(amps) + ";#").isEmpty());
        QCOMPARE(stand.LoadSetpoint(channel), amps);
        const QList<TFrame> loaded = Ask(stand, "!GV;#");
        // The loaded rail must drop by more than 0.5 % of its idle voltage, which is 0.06 V on a
        // 12 V rail.
        QVERIFY2(PolledVolts(loaded, channel) < PolledVolts(idle, channel) - 0.005 * PolledVolts(idle, channel),
                 loaded[channel - 1].Text);
        QVERIFY(qAbs(PolledAmps(loaded, channel) - amps) < 0.2);

        // The supply draws more than it delivers, at a believable efficiency.
        double outputW = 0;
        for (int ch = 1; ch <= 11; ++ch)
            outputW += PolledVolts(loaded, ch) * PolledAmps(loaded, ch);
        // MVC field 3 is taken as the input power. The summed output watts must come to between 50
        // % and 92 % of it.
        const double inputW = Number(Find(loaded, "MVC")->Field(3));
        QVERIFY2(outputW / inputW > 0.5 && outputW / inputW < 0.92, Find(loaded, "MVC")->Text);

        // Setting the load to "00" must bring the rail back to within 0.3 % of its idle voltage,
        // with almost no current.
        Ask(stand, "!SC;" + QByteArray::number(channel - 1) + ";00;#");
        const QList<TFrame> unloaded = Ask(stand, "!GV;#");
        QVERIFY(qAbs(PolledVolts(unloaded, channel) - PolledVolts(idle, channel)) < 0.003 * PolledVolts(idle, channel));
        QVERIFY(PolledAmps(unloaded, channel) < 0.05);
    }

    void SwitchingReportsThePwrOkDelay_data()
    {
        QTest::addColumn<int>("chosenMs");
        // The delay chosen in the options must be reported exactly, whether it is 450 or 451 ms.
        // With -1 the stand picks a delay itself, and that choice must lie between 120 and 400 ms.
        QTest::newRow("450, still in time") << 450;
        QTest::newRow("451, too late") << 451;
        QTest::newRow("left to the stand") << -1;
    }
    void SwitchingReportsThePwrOkDelay()
    {
        QFETCH(int, chosenMs);
        TStandSimulator::TOptions options;
        options.PwrOkOnMs = chosenMs;
        TStandSimulator stand(options);
        // Twenty rounds test the stand's own choice of delay many times, and check that on and off
        // alternate correctly.
        for (int round = 0; round < 20; ++round) {
            const QList<TFrame> on = Ask(stand, "!PN;#");
            QCOMPARE(Names(on), QStringList{"TN"});
            QVERIFY(stand.DutOn());
            const int ms = on[0].Field(0).toInt();
            if (chosenMs >= 0)
                QCOMPARE(on[0].Field(0), QString::number(chosenMs));
            else
                QVERIFY2(ms >= 120 && ms <= 400, on[0].Text);
            const QList<TFrame> off = Ask(stand, "!PF;#");
            QCOMPARE(Names(off), QStringList{"TF"});
            QVERIFY(IsInteger(off[0].Field(0)));
            QVERIFY(!stand.DutOn());
        }
    }

    void SettingsAreStoredWithoutAnswer()
    {
        TStandSimulator stand;
        // Two settings in one Receive must both apply. Zero-based channel 10 is load channel 11,
        // and the leading zero in "09" still reads as 9.
        QVERIFY(Ask(stand, "!SC;10;09;#!SC;0;12;#").isEmpty());
        QCOMPARE(stand.LoadSetpoint(11), 9);
        QCOMPARE(stand.LoadSetpoint(1), 12);
        QVERIFY(Ask(stand, "!SLC;125;#").isEmpty());
        QCOMPARE(stand.LoadRatio(), 125);
        // STR gives the register index, integer part and fraction: "0015" and "0916" read as 15
        // and 916. Register 25 is accepted, and there is no register 26.
        QVERIFY(Ask(stand, "!STR;00;0015;0916;#!STR;25;0001;0000;#").isEmpty());
        QCOMPARE(stand.CalibrationRegister(0)->IntegerPart, 15);
        QCOMPARE(stand.CalibrationRegister(0)->Fraction, 916);
        QCOMPARE(stand.CalibrationRegister(25)->IntegerPart, 1);
        QVERIFY(!stand.CalibrationRegister(26));
    }

    void BadRequestsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("letter in channel") << QByteArray("!SC;x;05;#");
        QTest::newRow("channel 11 does not exist") << QByteArray("!SC;11;05;#");
        QTest::newRow("missing current") << QByteArray("!SC;3;#");
        QTest::newRow("ratio with a point") << QByteArray("!SLC;0.8;#");
        QTest::newRow("register with a sign") << QByteArray("!STR;-1;0001;0000;#");
        QTest::newRow("cross-load power not a number") << QByteArray("!ATS;03a0;1200;1500;2;0;#");
        QTest::newRow("cross-load without type field") << QByteArray("!ATS;0300;1200;1500;2;#");
        QTest::newRow("noise with empty total") << QByteArray("!NTS;0300;1200;;2;0;#");
        QTest::newRow("efficiency with empty steps") << QByteArray("!FAMC;;1500;1200;0300;0;#");
        QTest::newRow("standby without steps") << QByteArray("!STS;0050;#");
        QTest::newRow("lower-case name") << QByteArray("!gv;#");
        QTest::newRow("unknown name") << QByteArray("!XYZ;1;2;#");
        QTest::newRow("no semicolon") << QByteArray("!GV#");
        // The stand's own report frame sent back is not a request, so it is ignored like any
        // unknown name.
        QTest::newRow("stand's own frame sent back") << QByteArray("!REP;a;b;c;d;e;#");
    }
    void BadRequestsAreIgnored()
    {
        QFETCH(QByteArray, request);
        TStandSimulator stand;
        QVERIFY(Ask(stand, request).isEmpty());
        // After the bad request, nothing has started and nothing has changed: all setpoints are 0
        // and the load ratio is still 80. The greeting that follows shows the parser is not left
        // stuck.
        QVERIFY(!stand.TestRunning());
        for (int ch = 1; ch <= 11; ++ch)
            QCOMPARE(stand.LoadSetpoint(ch), 0);
        QCOMPARE(stand.LoadRatio(), 80);
        // ... and the stand still listens.
        QCOMPARE(Names(Ask(stand, "!!!;#")), QStringList{"REP"});
    }

    void CrossLoadRunCoversTheLoadPlane()
    {
        TStandSimulator stand;
        Ask(stand, "!SLC;080;#");
        const QList<TFrame> frames = Ask(stand, "!ATS;0300;1200;1500;2;0;#");
        // The answer is an AT acknowledgement, 12000 G point frames (60 rows of 200 columns), and
        // an ATE end frame.
        QCOMPARE(frames.size(), 12002);
        QCOMPARE(frames.first().Name(), QString("AT"));
        QCOMPARE(frames.last().Name(), QString("ATE"));
        QBitArray seen(12000);
        double minDev33 = 1, maxDev33 = -1, minDev12 = 1, maxDev12 = -1;
        for (int i = 1; i <= 12000; ++i) {
            const TFrame& f = frames[i];
            QCOMPARE(f.Name(), QString("G"));
            QCOMPARE(f.FieldCount(), 23);
            // Point numbers may arrive in any order, but each of 0 to 11999 must appear exactly
            // once. The bit array catches repeats as they come and gaps at the end.
            const int n = f.Field(0).toInt();
            QVERIFY(n >= 0 && n < 12000 && !seen.testBit(n));
            seen.setBit(n);
            for (int k = 1; k <= 22; ++k)
                QVERIFY2(IsDecimal(f.Field(k)), f.Text);
            // The row scales the low-voltage load and the column the +12V load. For n = 1234, row
            // 6 and column 34 give 300·7/60 = 35 W and 1200·35/200 = 210 W.
            const int row = n / 200, column = n % 200;
            // The load of the point, split over +3.3V/+5V by the ratio and over the two +12V rails.
            const double lvW = 3.3 * Number(f.Field(2)) + 5.0 * Number(f.Field(4));
            const double hvW = 12.0 * (Number(f.Field(8)) + Number(f.Field(10)));
            QVERIFY2(qAbs(lvW - 300.0 * (row + 1) / 60) < 0.02 * 300 * (row + 1) / 60 + 0.1, f.Text);
            QVERIFY2(qAbs(hvW - 1200.0 * (column + 1) / 200) < 0.02 * 1200 * (column + 1) / 200 + 0.2, f.Text);
            // The +5V current must be about 0.8 times the +3.3V current, the ratio set by
            // "!SLC;080;#".
            QVERIFY(qAbs(Number(f.Field(4)) - 0.8 * Number(f.Field(2))) < 0.03 * Number(f.Field(2)) + 0.02);
            QVERIFY(qAbs(Number(f.Field(8)) - Number(f.Field(10))) < 0.02 * Number(f.Field(8)) + 0.02);
            for (int k = 6; k <= 11; ++k)  // rails 3..8 are not there
                QCOMPARE(Number(f.Field(2 * k - 1)), 0.0);
            const double dev33 = (Number(f.Field(1)) - 3.3) / 3.3;
            const double dev12 = (Number(f.Field(7)) - 12.0) / 12.0;
            minDev33 = qMin(minDev33, dev33);
            maxDev33 = qMax(maxDev33, dev33);
            minDev12 = qMin(minDev12, dev12);
            maxDev12 = qMax(maxDev12, dev12);
        }
        QCOMPARE(seen.count(true), 12000);
        // Several colour bands on the maps: from below -4 % to above +4 %, but no wild values.
        QVERIFY2(minDev33 < -0.04 && maxDev33 > 0.04 && minDev33 > -0.08 && maxDev33 < 0.08,
                 qPrintable(QString("%1 %2").arg(minDev33).arg(maxDev33)));
        QVERIFY2(minDev12 < -0.04 && maxDev12 > 0.04 && minDev12 > -0.08 && maxDev12 < 0.08,
                 qPrintable(QString("%1 %2").arg(minDev12).arg(maxDev12)));
        // A rail droops as its own group's load grows and rises with the other group's load.
        auto volts = [&](int n, int field) { return Number(frames[n + 1].Field(field)); };
        QVERIFY(volts(59 * 200, 1) < volts(0, 1) - 0.1);    // +3.3V, bottom-left to top-left
        QVERIFY(volts(199, 1) > volts(0, 1) + 0.05);        // +3.3V, bottom-left to bottom-right
        QVERIFY(volts(199, 7) < volts(0, 7) - 0.4);         // +12V1
        QVERIFY(volts(59 * 200, 7) > volts(0, 7) + 0.2);
    }

    void CrossLoadSkipsPointsAboveTheTotalPower()
    {
        TStandSimulator stand;
        // The two maxima add up to 300 + 1200 = 1500 W, above the 900 W total. The loads of the
        // top corner are skipped, yet all 12000 point frames are still sent.
        const QList<TFrame> frames = Ask(stand, "!ATS;0300;1200;0900;1;0;#");
        QCOMPARE(frames.size(), 12002);
        const TFrame& corner = frames[1 + 11999];
        const TFrame& origin = frames[1];
        // The frame at position 12000 is checked as the corner, and it must be all zeros. The
        // frame at position 1 is the lightest load and must show live rails.
        for (int k = 1; k <= 22; ++k)
            QCOMPARE(Number(corner.Field(k)), 0.0);
        QVERIFY(Number(origin.Field(1)) > 3.0);
        QVERIFY(Number(origin.Field(7)) > 11.0);   // the one +12V rail
        // With a rail count of 1 only one +12V rail is loaded, so the +12V2 voltage field reads 0.
        QCOMPARE(Number(origin.Field(9)), 0.0);    // +12V2 is not there
    }

    void NoiseRunCoversTheLoadPlane()
    {
        TStandSimulator stand;
        const QList<TFrame> frames = Ask(stand, "!NTS;0300;1200;1500;4;0;#");
        // The answer is an NTS acknowledgement, 12000 N frames and an NTE end frame, each point
        // number appearing exactly once.
        QCOMPARE(frames.size(), 12002);
        QCOMPARE(frames.first().Name(), QString("NTS"));
        QCOMPARE(frames.last().Name(), QString("NTE"));
        QBitArray seen(12000);
        for (int i = 1; i <= 12000; ++i) {
            const TFrame& f = frames[i];
            QCOMPARE(f.Name(), QString("N"));
            QCOMPARE(f.FieldCount(), 12);
            const int n = f.Field(0).toInt();
            QVERIFY(n >= 0 && n < 12000 && !seen.testBit(n));
            seen.setBit(n);
            for (int k = 1; k <= 11; ++k) {
                QVERIFY2(IsInteger(f.Field(k)), f.Text);
                const int mv = f.Field(k).toInt();
                // With a rail count of 4, fields 1 to 7 carry integer millivolts from 1 to 250,
                // and fields 8 to 11 must be 0.
                if (k <= 7)
                    QVERIFY2(mv >= 1 && mv <= 250, f.Text);
                else
                    QCOMPARE(mv, 0);  // rails 5..8 are not there
            }
        }
        QCOMPARE(seen.count(true), 12000);
        // Noise grows with the load.
        for (int k : {1, 2, 4})
            QVERIFY(frames[1 + 11999].Field(k).toInt() > frames[1].Field(k).toInt() + 50);
    }

    void EfficiencyRunHasOneFramePerStep_data()
    {
        QTest::addColumn<QByteArray>("stepsField");
        QTest::addColumn<int>("steps");
        QTest::newRow("50 steps") << QByteArray("0050") << 50;
        QTest::newRow("200 steps") << QByteArray("0200") << 200;
        // The step count is capped at 200. Zero steps gives only the FAMS and FAE frames.
        QTest::newRow("500 capped to 200") << QByteArray("0500") << 200;
        QTest::newRow("1 step") << QByteArray("0001") << 1;
        QTest::newRow("no steps") << QByteArray("0000") << 0;
    }
    void EfficiencyRunHasOneFramePerStep()
    {
        QFETCH(QByteArray, stepsField);
        QFETCH(int, steps);
        TStandSimulator stand;
        const QList<TFrame> frames = Ask(stand, "!FAMC;" + stepsField + ";1500;1200;0300;0;#");
        QCOMPARE(frames.size(), steps + 2);
        QCOMPARE(frames.first().Name(), QString("FAMS"));
        QCOMPARE(frames.last().Name(), QString("FAE"));
        for (int s = 0; s < steps; ++s) {
            const TFrame& f = frames[s + 1];
            QCOMPARE(f.Name(), QString("FAM"));
            QCOMPARE(f.FieldCount(), 6);
            QCOMPARE(f.Field(0), QString::number(s));
            QVERIFY2(IsInteger(f.Field(1)) && IsInteger(f.Field(2)) && IsInteger(f.Field(4)) && IsInteger(f.Field(5)),
                     f.Text);
            QVERIFY2(QRegularExpression("^[0-9]+\\.[0-9]$").match(f.Field(3)).hasMatch(), f.Text);
            // Field 1 is the power factor (50 to 99) and field 2 the efficiency (55 to 91). Field
            // 3 is a temperature with one decimal, and fields 4 and 5 are integers.
            QVERIFY(f.Field(1).toInt() >= 50 && f.Field(1).toInt() <= 99);
            QVERIFY(f.Field(2).toInt() >= 55 && f.Field(2).toInt() <= 91);
        }
        // The curve is checked only for 50 steps or more, comparing the lightest step (first) with
        // the fullest (last).
        if (steps >= 50) {
            const TFrame& light = frames[1];
            const TFrame& full = frames[steps];
            QVERIFY(light.Field(2).toInt() <= 68 && full.Field(2).toInt() >= 85);  // efficiency
            QVERIFY(light.Field(1).toInt() <= 65 && full.Field(1).toInt() >= 97);  // power factor
            QVERIFY(Number(full.Field(3)) > Number(light.Field(3)) + 10);         // temperature
            QVERIFY(full.Field(4).toInt() > light.Field(4).toInt() + 500);        // fan 1
        }
    }

    void StandbyRunHasNoAcknowledgement_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("maxAmps");
        // maxAmps is the standby power divided by 5 V: 50 W gives 10 A, 25 W gives 5 A and 15 W
        // gives 3 A. 999 steps are capped to 200.
        QTest::newRow("50 W in 20 steps") << QByteArray("!STS;0050;0020;#") << 20 << 10.0;
        QTest::newRow("25 W in 200 steps") << QByteArray("!STS;0025;0200;#") << 200 << 5.0;
        QTest::newRow("999 steps capped") << QByteArray("!STS;0015;0999;#") << 200 << 3.0;
    }
    void StandbyRunHasNoAcknowledgement()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, steps);
        QFETCH(double, maxAmps);
        TStandSimulator stand;
        const QList<TFrame> frames = Ask(stand, request);
        // There is no acknowledgement frame: the steps' S frames come straight away, followed by
        // STE.
        QCOMPARE(frames.size(), steps + 1);
        QCOMPARE(frames.last().Name(), QString("STE"));
        // Starting at 6 V lets the first point pass. After that, each point may be at most 6 mV
        // above the one before it.
        double previous = 6;
        for (int s = 0; s < steps; ++s) {
            const TFrame& f = frames[s];
            QCOMPARE(f.Name(), QString("S"));
            QCOMPARE(f.FieldCount(), 3);
            QCOMPARE(f.Field(0), QString::number(s));
            QVERIFY2(IsDecimal(f.Field(1)) && IsDecimal(f.Field(2)), f.Text);
            const double v = Number(f.Field(1));
            QVERIFY2(v < previous + 0.006, f.Text);  // falls, give or take the measuring jitter
            previous = v;
        }
        // The voltage must start above 5.05 V and end at 4.85 ± 0.02 V, with the last current
        // within 5 % of maxAmps.
        QVERIFY(Number(frames[0].Field(1)) > 5.05);
        QVERIFY(qAbs(Number(frames[steps - 1].Field(1)) - 4.85) < 0.02);
        QVERIFY(qAbs(Number(frames[steps - 1].Field(2)) - maxAmps) < 0.05 * maxAmps);
    }

    void PollsAreAnsweredDuringARun()
    {
        TStandSimulator stand;
        stand.Receive("!NTS;0300;1200;1500;2;0;#");
        QList<TFrame> frames;
        // Each NextChunk here yields one frame: the acknowledgement plus 99 points. That is why
        // 12000 - 99 points remain below.
        for (int i = 0; i < 100; ++i)  // the acknowledgement and some points
            frames += Frames(stand.NextChunk());
        QCOMPARE(frames.first().Name(), QString("NTS"));
        stand.Receive("!GV;#");
        QList<TFrame> next;
        // The poll answer must come out whole in the next 17 chunks, ahead of the run's remaining
        // points.
        for (int i = 0; i < PollAnswerNames.size(); ++i)
            next += Frames(stand.NextChunk());
        QCOMPARE(Names(next), PollAnswerNames);
        // A second start waits for the first run to end.
        stand.Receive("!STS;0050;0010;#!FAMC;0005;1500;1200;0300;0;#");
        const QStringList rest = Names(Frames(stand.TakeOutput()));
        QCOMPARE(rest.count("N"), 12000 - 99);
        const int nte = rest.indexOf("NTE");
        QCOMPARE(rest.mid(nte), QStringList({"NTE", "S", "S", "S", "S", "S", "S", "S", "S", "S", "S", "STE", "FAMS",
                                             "FAM", "FAM", "FAM", "FAM", "FAM", "FAE"}));
    }

    void RequestsSplitAnywhereAreUnderstood()
    {
        // Bytes outside frames ("xx", CR/LF, "junk") must be skipped. SC;3;20 sets load channel 4
        // to 20 A.
        const QByteArray requests = "xx!!!;#\r\n!GV;#junk!PN;#!SC;3;20;#!GV;#";
        TStandSimulator whole;
        const QStringList expected = Names(Ask(whole, requests));
        QCOMPARE(expected, QStringList{"REP"} + PollAnswerNames + QStringList{"TN"} + PollAnswerNames);
        for (int size : {1, 2, 3, 7}) {
            TStandSimulator stand;
            QList<TFrame> frames;
            // The same bytes are fed in pieces of 1, 2, 3 and 7 bytes, with the output drained
            // after each piece. The answers and the setting must match feeding the whole string at
            // once.
            for (int pos = 0; pos < requests.size(); pos += size) {
                stand.Receive(requests.mid(pos, size));
                frames += Frames(stand.TakeOutput());
            }
            QCOMPARE(Names(frames), expected);
            QCOMPARE(stand.LoadSetpoint(4), 20);
        }
    }

    void GarbageNeverBreaksTheStand()
    {
        // A fixed seed makes the same garbage each run, so a failure can be reproduced.
        QRandomGenerator random(20261103);
        // The alphabet is weighted towards delimiters, digits and command letters so that
        // near-valid frames are common. About a quarter of the bytes are drawn from all 256
        // values.
        const QByteArray alphabet = "!!!###;;;;0123456789GVPNFSCLTRAMEXx.,\r\n \xff";
        TStandSimulator stand;
        for (int round = 0; round < 3000; ++round) {
            QByteArray chunk;
            const int size = random.bounded(1, 80);
            for (int i = 0; i < size; ++i)
                chunk += random.bounded(4) == 0 ? static_cast<char>(random.bounded(256))
                                                : alphabet[random.bounded(alphabet.size())];
            stand.Receive(chunk);
            QByteArray outside;
            const QList<TFrame> frames = Frames(stand.TakeOutput(), &outside);
            // Whatever was received, the stand must never write bytes outside a frame or a frame
            // without a name.
            QVERIFY(outside.isEmpty());
            for (const TFrame& f : frames)
                QVERIFY2(!f.Name().isEmpty(), f.Text);
        }
        // After all that, a clean line end and a greeting are answered as ever.
        QCOMPARE(Names(Ask(stand, "#!!!;#")), QStringList{"REP"});
    }

    void SplitFaultCutsFramesButKeepsTheBytes()
    {
        TStandSimulator clean, faulty;
        // With SplitEvery = 1 every frame leaves as two chunks, and PieceFollows is true only
        // after the first piece.
        faulty.Faults.SplitEvery = 1;
        clean.Receive("!!!;#!GV;#");
        const QByteArray cleanBytes = clean.TakeOutput();
        faulty.Receive("!!!;#!GV;#");
        QByteArray joined;
        int chunks = 0;
        while (faulty.HasOutput()) {
            const QByteArray chunk = faulty.NextChunk();
            const bool first = faulty.PieceFollows();
            QVERIFY(!chunk.isEmpty());
            // Neither piece is a whole frame.
            QVERIFY2(!(chunk.startsWith('!') && chunk.endsWith('#')), chunk);
            QCOMPARE(first, chunks % 2 == 0);
            joined += chunk;
            ++chunks;
        }
        // The report plus the 17 poll frames, each in two pieces, make 2 · 18 = 36 chunks. Joined
        // together they equal the clean stand's bytes.
        QCOMPARE(chunks, 2 * (1 + PollAnswerNames.size()));
        QCOMPARE(joined, cleanBytes);
    }

    void JunkFaultPutsBytesBetweenFrames()
    {
        TStandSimulator clean, faulty;
        faulty.Faults.JunkEvery = 2;
        clean.Receive("!GV;#!GV;#");
        faulty.Receive("!GV;#!GV;#");
        QByteArray outside;
        const QList<TFrame> frames = Frames(faulty.TakeOutput(), &outside);
        QByteArray cleanJoined;
        for (const TFrame& f : Frames(clean.TakeOutput()))
            cleanJoined += f.Text;
        QByteArray faultyJoined;
        for (const TFrame& f : frames)
            faultyJoined += f.Text;
        // Once the junk is taken out, the frames match the clean stand's frames byte for byte, and
        // the junk between them is exactly the pattern below.
        QCOMPARE(faultyJoined, cleanJoined);
        QCOMPARE(outside, QByteArray("\r\nxx").repeated(8) + "\r\n");
    }

    void MalformedFaultBreaksANumberNowAndThen()
    {
        TStandSimulator stand;
        stand.Faults.MalformedEvery = 5;
        QStringList broken;
        for (const TFrame& f : Ask(stand, "!GV;#!GV;#!GV;#!STS;0050;0010;#")) {
            for (int k = 0; k < f.FieldCount(); ++k)
                if (!IsInteger(f.Field(k)) && !IsDecimal(f.Field(k))) {
                    broken << f.Field(k);
                    bool ok = true;
                    f.Field(k).toDouble(&ok);
                    QVERIFY2(!ok, f.Text);  // the program cannot read it
                }
        }
        // Out of 3 x 15 reading frames and 10 points with decimals, every fifth has one bad number.
        QCOMPARE(broken.size(), (3 * 15 + 10) / 5);
        // Both kinds of breakage must appear: a comma in place of the point, and a second point.
        QVERIFY(broken.filter(",").size() > 0);
        QVERIFY(broken.filter(QRegularExpression("\\..*\\.")).size() > 0);
    }

    void ErrorFaultIsReported()
    {
        TStandSimulator stand;
        // The injected error code must come out in the ERR frame that ends the poll answer.
        stand.Faults.ErrorCode = 30;
        const QList<TFrame> frames = Ask(stand, "!GV;#");
        QCOMPARE(frames.last().Name(), QString("ERR"));
        QCOMPARE(frames.last().Field(0), QString("30"));
    }

    void HangUpFaultStopsTheOutput()
    {
        TStandSimulator stand;
        stand.Faults.HangUpAfterFrames = 5;
        stand.Faults.SplitEvery = 5;  // the last frame still leaves whole, in its two pieces
        stand.Receive("!!!;#!GV;#");
        const QList<TFrame> frames = Frames(stand.TakeOutput());
        // Output stops after five frames, the report and four VC frames. The fifth frame is split,
        // but both its pieces still go out, so it parses whole.
        QCOMPARE(frames.size(), 5);
        QVERIFY(stand.HungUp());
        stand.Receive("!!!;#");
        // After the hang-up even a greeting gets no answer, and NextChunk returns nothing.
        QVERIFY(!stand.HasOutput());
        QVERIFY(stand.NextChunk().isEmpty());
    }

    void ProgramAnswersOverAPseudoTerminal()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("dev/COM1");
        TSimProcess sim;
        QVERIFY(sim.Start({"--unpaced", "--link", link}));
        // The printed device is a real /dev path, and --link creates a symbolic link pointing at
        // it.
        QVERIFY2(sim.Device.startsWith("/dev/"), qPrintable(sim.Device));
        QCOMPARE(QFileInfo(link).symLinkTarget(), sim.Device);
        QVERIFY(sim.Open());
        QVERIFY(sim.Send("!!!;#"));
        QVERIFY(sim.Send("!GV;#"));
        bool hungUp = false;
        // Reading stops once the ERR frame that ends the poll answer is complete.
        const QByteArray got = sim.ReadUntil([](const QByteArray& b) { return b.endsWith("#") && b.contains("!ERR;"); },
                                             hungUp);
        QVERIFY(!hungUp);
        QByteArray outside;
        QCOMPARE(Names(Frames(got, &outside)), QStringList{"REP"} + PollAnswerNames);
        QVERIFY(outside.isEmpty());

        // The line survives the program letting go of it and coming back.
        ::close(sim.Fd);
        QVERIFY(sim.Open());
        QVERIFY(sim.Send("!PN;#"));
        const QByteArray again = sim.ReadUntil([](const QByteArray& b) { return b.endsWith("#"); }, hungUp);
        QVERIFY(!hungUp);
        QCOMPARE(Names(Frames(again)), QStringList{"TN"});

        sim.Process.terminate();
        QVERIFY(sim.Process.waitForFinished(10000));
        QCOMPARE(sim.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.Process.exitCode(), 0);
        // On SIGTERM the program exits normally with code 0 and removes its link.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void ProgramHangsUpTheLine()
    {
        TSimProcess sim;
        QVERIFY(sim.Start({"--unpaced", "--hangup-after-frames", "5"}));
        QVERIFY(sim.Open());
        QVERIFY(sim.Send("!!!;#!GV;#"));
        bool hungUp = false;
        // A predicate that is never true makes the reader go on until the line hangs up or the
        // guard time expires.
        const QByteArray got = sim.ReadUntil([](const QByteArray&) { return false; }, hungUp);
        QVERIFY(hungUp);
        QCOMPARE(Names(Frames(got)), (QStringList{"REP", "VC", "VC", "VC", "VC"}));
        QVERIFY(sim.Process.waitForFinished(10000));
        QCOMPARE(sim.Process.exitCode(), 0);
    }

    // A seed makes two runs send the same bytes; a rail offset moves that rail's readings alone.
    void SeedAndRailOffsetShapeTheReadings()
    {
        // Any failure to start, open or send returns empty bytes. The contains check on the first
        // result then fails.
        const auto poll = [](const QStringList& options) {
            TSimProcess sim;
            if (!sim.Start(QStringList{"--unpaced"} + options) || !sim.Open() || !sim.Send("!!!;#!PN;#!GV;#"))
                return QByteArray();
            bool hungUp = false;
            return sim.ReadUntil([](const QByteArray& b) { return b.endsWith("#") && b.contains("!ERR;"); }, hungUp);
        };
        const QByteArray first = poll({"--seed", "7"});
        const QByteArray again = poll({"--seed", "7"});
        // An offset is given as channel:volts. Load channel 4 goes up by 1.5 V and channel 1 down
        // by 0.25 V; every other channel must read exactly the same.
        const QByteArray offset = poll({"--seed", "7", "--rail-offset", "4:1.5", "--rail-offset", "1:-0.25"});
        QVERIFY(first.contains("!ERR;"));
        QCOMPARE(again, first);
        // A different seed must change the bytes, which shows the seed is what makes the two
        // seed-7 runs equal.
        QVERIFY(poll({"--seed", "8"}) != first);

        const QList<TFrame> plain = Frames(first);
        const QList<TFrame> moved = Frames(offset);
        QCOMPARE(Names(moved), Names(plain));
        QVERIFY(qAbs(PolledVolts(moved, 4) - PolledVolts(plain, 4) - 1.5) < 0.01);
        QVERIFY(qAbs(PolledVolts(moved, 1) - PolledVolts(plain, 1) + 0.25) < 0.01);
        for (int channel : {2, 3, 5, 11})
            QCOMPARE(PolledVolts(moved, channel), PolledVolts(plain, channel));
    }

    // Under a seed a reading depends on what is asked, not on what was asked before it: the same
    // load state answers a poll with the same rails however many polls came between, and a
    // run's points are the same whether or not polls are answered while it streams.
    void ReadingsDoNotDependOnThePollsBetween()
    {
        // Reads until `last` has come `times` times.
        const auto talk = [](const QByteArray& requests, const QByteArray& last, int times) {
            TSimProcess sim;
            if (!sim.Start(QStringList{"--unpaced", "--seed", "11"}) || !sim.Open() || !sim.Send(requests))
                return QList<TFrame>();
            bool hungUp = false;
            // Reading stops once `last` has appeared `times` times in the received bytes.
            return Frames(sim.ReadUntil([&](const QByteArray& b) { return b.count(last) >= times; }, hungUp));
        };
        // Three polls: switched on and unloaded, loaded, unloaded again.
        const QList<TFrame> polls = talk("!!!;#!PN;#!GV;#!SC;0;3;#!GV;#!SC;0;0;#!GV;#", "!ERR;0;#", 3);
        QStringList railFrames;
        for (const TFrame& f : polls)
            if (f.Name() == "VC" && f.Field(0).toInt() <= 10)
                railFrames << QString::fromLatin1(f.Text);
        QCOMPARE(railFrames.size(), 33);
        QCOMPARE(railFrames.mid(22, 11), railFrames.mid(0, 11));
        QVERIFY(railFrames.mid(11, 11) != railFrames.mid(0, 11));

        // A +5Vstb run alone, and the same run with polls answered while it streams.
        const auto points = [](const QList<TFrame>& frames) {
            QStringList texts;
            for (const TFrame& f : frames)
                if (f.Name() == "S")
                    texts << QString::fromLatin1(f.Text);
            return texts;
        };
        const QStringList alone = points(talk("!!!;#!STS;15;20;#", "!STE;#", 1));
        // The same standby run is sent with three polls queued while it streams. Its 20 S frames
        // must be identical to the run alone.
        const QStringList polled = points(talk("!!!;#!STS;15;20;#!GV;#!GV;#!GV;#", "!STE;#", 1));
        QCOMPARE(alone.size(), 20);
        QCOMPARE(polled, alone);
    }

    void BadOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        // Rail offsets take channels 1 to 11 and a volts value that parses and stays in range. The
        // seed must be a non-negative number.
        QTest::newRow("channel 0") << QStringList{"--rail-offset", "0:1"};
        QTest::newRow("channel 12") << QStringList{"--rail-offset", "12:1"};
        QTest::newRow("no volts") << QStringList{"--rail-offset", "4"};
        QTest::newRow("volts not a number") << QStringList{"--rail-offset", "4:x"};
        QTest::newRow("volts beyond reason") << QStringList{"--rail-offset", "4:1e9"};
        QTest::newRow("no value") << QStringList{"--rail-offset"};
        QTest::newRow("negative seed") << QStringList{"--seed", "-1"};
        QTest::newRow("seed not a number") << QStringList{"--seed", "abc"};
    }
    void BadOptionsAreRefused()
    {
        QFETCH(QStringList, options);
        QProcess sim;
        sim.start(QStringLiteral(TARVIK_STAND_SIM), options);
        // Each bad option must make the program exit on its own with code 2 and a message on
        // stderr, before it serves a line.
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(!sim.readAllStandardError().isEmpty());
    }
};

TARVIK_TEST(StandSimTest)
#include "StandSimTest.moc"
