/*
 * Tests how the program reads and writes settings.ini, through the global AppSettings record and
 * the section readers and writers. Each test works in a fresh TProgramFixture directory. It either
 * writes raw file bytes and reads them into AppSettings, or fills AppSettings and writes, then
 * checks the record or the file's bytes. LayoutOf recovers the order of sections and keys,
 * Differences names the fields where two records disagree, and UnusualSettings builds a record of
 * hard-to-carry values for round trips. ResetAppSettings sits between a save and a read, so values
 * found afterwards must have come from the file.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <functional>
#include <map>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "config/AppSettings.h"
#include "config/SettingsFile.h"
#include "core/Definitions.h"
#include "core/Errors.h"
#include "core/ProgramState.h"

namespace {

// Reads the main settings, then the [TR] and [ATS] sections, which WriteWholeConfiguration writes
// by separate calls; together they bring back every field Differences compares.
void ReadWholeConfiguration()
{
    ReadSettingsFile();
    ReadTransientParams();
    ReadAutoTestSection();
}

// Saves in the same three steps as the reader. KeysInOrder shows what each writes: the six main
// sections, [TR] and [ATS].
void WriteWholeConfiguration()
{
    WriteSettingsFile();
    WriteTransientParams();
    WriteAutoTestSection();
}

// Section names in file order, and the key names of each, as a program other than this one
// would see them: the parts of the file the checks below look at.
struct TFileLayout {
    // Section names in the order they appear; a name that occurs twice is listed twice.
    QStringList Sections;
    // Keys per section name, in file order. Keys found before any header go under the empty
    // section name, and a repeated section's keys are merged into one list.
    std::map<QString, QStringList> Keys;
};

// Splits only on '\n'. trimmed() then removes the '\r' of CRLF endings and any indentation.
// Latin-1 decoding maps each byte to one character, so no byte is lost or rejected.
TFileLayout LayoutOf(const QByteArray& bytes)
{
    TFileLayout layout;
    QString section;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(u'[')) {
            // The name is the text between '[' and the first ']', e.g. "[PSU]": indexOf gives 4,
            // so mid(1, 3) is "PSU".
            section = line.mid(1, line.indexOf(u']') - 1);
            layout.Sections << section;
        } else if (line.contains(u'=')) {
            // Only the text before the first '=' counts as the key, so "Model=a=b" yields "Model".
            // Blank lines and lines without '=' are skipped.
            layout.Keys[section] << line.left(line.indexOf(u'='));
        }
    }
    return layout;
}

// The count is the outer loop, so stems are interleaved per number: Numbered({"Vmin", "Vmax"}, 2)
// gives Vmin1, Vmax1, Vmin2, Vmax2. A count of 0 gives an empty list.
QStringList Numbered(const QStringList& stems, int count)
{
    QStringList keys;
    for (int n = 1; n <= count; ++n)
        for (const QString& stem : stems)
            keys << stem + QString::number(n);
    return keys;
}

// Channel suffixes in channel order. Prefixed("M", ...) turns them into the [Stand] keys, so
// channel 2's MValue is M5V and channel 11's CValue is C12V8.
const QStringList CalibrationNames = {"3V3", "5V", "5Vstb", "12V1", "12V2", "12V3", "12V4", "12V5", "12V6", "12V7", "12V8"};

// Keeps the order of `names`: Prefixed("C", {"3V3", "5V"}) gives C3V3, C5V.
QStringList Prefixed(const QString& prefix, const QStringList& names)
{
    QStringList keys;
    for (const QString& name : names)
        keys << prefix + name;
    return keys;
}

// Every field that a save and a read carry, by name, where two records differ.
QStringList Differences(const TAppSettings& a, const TAppSettings& b)
{
    // Stays empty when the records agree. The test compares it with an empty list, so a failure
    // prints the name of every field that did not come back.
    QStringList diff;
    // Floats are compared with ==, so a round trip must restore the exact single-precision value,
    // not just a close one.
    const auto check = [&diff](bool same, const QString& name) {
        if (!same)
            diff << name;
    };
    check(a.WriteLog == b.WriteLog, "WriteLog");
    check(a.LVRatio == b.LVRatio, "LVRatio");
    check(a.GVTimeout == b.GVTimeout, "GVTimeout");
    // The colour and channel arrays are indexed from 1 here; index 0 is never compared.
    for (int n = 1; n <= 3; ++n)
        check(a.GUIColor[n] == b.GUIColor[n], QString("GUIColor%1").arg(n));
    check(a.DebugMode == b.DebugMode, "DebugMode");
    check(a.EfcPfcTest == b.EfcPfcTest, "EfcPfcTest");
    check(a.ExtendedAdc == b.ExtendedAdc, "ExtendedAdc");
    check(a.ExtendedAdc24 == b.ExtendedAdc24, "ExtendedAdc24");
    const TCOMSettings& ca = a.COMSettings;
    const TCOMSettings& cb = b.COMSettings;
    check(ca.Port == cb.Port, "Port");
    check(ca.Speed == cb.Speed, "Speed");
    check(ca.Parity == cb.Parity, "Parity");
    check(ca.DataBits == cb.DataBits, "DataBits");
    check(ca.StopBits == cb.StopBits, "StopBits");
    check(ca.Hanshaking == cb.Hanshaking, "Hanshaking");
    const TCalibrationSet& ka = a.CalibrationSet;
    const TCalibrationSet& kb = b.CalibrationSet;
    // Channel fields are checked from 1 up to LoadChannelCount inclusive, with one name per
    // channel, such as MValue3.
    for (int n = 1; n <= LoadChannelCount; ++n) {
        check(ka.MValue[n] == kb.MValue[n], QString("MValue%1").arg(n));
        check(ka.CValue[n] == kb.CValue[n], QString("CValue%1").arg(n));
    }
    for (int n = 1; n <= 4; ++n)
        check(ka.MTValue[n] == kb.MTValue[n], QString("MTValue%1").arg(n));
    check(ka.AREF == kb.AREF, "AREF");
    check(ka.FADC == kb.FADC, "FADC");
    check(ka.FCPU == kb.FCPU, "FCPU");
    check(ka.FMCK == kb.FMCK, "FMCK");
    check(ka.MDAC == kb.MDAC, "MDAC");
    check(a.DotShape == b.DotShape, "DotShape");
    check(a.DotWidth == b.DotWidth, "DotWidth");
    check(a.DotHeight == b.DotHeight, "DotHeight");
    for (int n = 1; n <= 28; ++n)
        check(a.Color[n] == b.Color[n], QString("Color%1").arg(n));
    for (int n = 1; n <= LoadChannelCount; ++n) {
        const TChannelThreshold& ta = a.ChannelThresholds[n];
        const TChannelThreshold& tb = b.ChannelThresholds[n];
        check(ta.Vmin == tb.Vmin, QString("Vmin%1").arg(n));
        check(ta.Vmax == tb.Vmax, QString("Vmax%1").arg(n));
        check(ta.Imax == tb.Imax, QString("Imax%1").arg(n));
        check(ta.Nmax == tb.Nmax, QString("Nmax%1").arg(n));
        const TTransientParam& pa = a.TransientParams[n];
        const TTransientParam& pb = b.TransientParams[n];
        check(pa.current == pb.current, QString("Current%1").arg(n));
        check(pa.interval == pb.interval, QString("Interval%1").arg(n));
        check(pa.enabled == pb.enabled, QString("Enabled%1").arg(n));
        check(a.DutDescription.MaxCurrent[n] == b.DutDescription.MaxCurrent[n], QString("MaxCurrent%1").arg(n));
    }
    // Station, Operator, ArchiveFolder and Results are not compared here.
    // StationAndResultsSurviveASave checks them one by one.
    const TAutoTestParams& pa = a.AutoTestParams;
    const TAutoTestParams& pb = b.AutoTestParams;
    check(pa.l_max_power == pb.l_max_power, "l_max_power");
    check(pa.h_max_power == pb.h_max_power, "h_max_power");
    check(pa.t_max_power == pb.t_max_power, "t_max_power");
    check(pa.rails_12V == pb.rails_12V, "rails_12V");
    check(pa.psu_type == pb.psu_type, "psu_type");
    check(pa.steps == pb.steps, "steps");
    check(pa.power_5vstb == pb.power_5vstb, "power_5vstb");
    const TDutDescription& da = a.DutDescription;
    const TDutDescription& db = b.DutDescription;
    check(da.Vendor == db.Vendor, "Vendor");
    check(da.Model == db.Model, "Model");
    check(da.Code == db.Code, "Code");
    check(da.SN == db.SN, "SN");
    check(da.Power == db.Power, "Power");
    // Reserved is compared over its whole length, though no key in the file carries it, as
    // DutTextsAreCutOnRead shows.
    check(std::equal(std::begin(da.Reserved), std::end(da.Reserved), std::begin(db.Reserved)), "Reserved");
    return diff;
}

// A configuration with no field at its default, with values that are hard to carry: the exact
// single-precision limits, Latin-1 text, "=" inside a text, the widest integers of each field.
TAppSettings UnusualSettings()
{
    // Starts from a default-constructed record; every field compared by Differences is then set
    // below.
    TAppSettings s;
    s.WriteLog = true;
    // Fields written with three decimals (LVRatio, M, C, MT, AREF, as WrittenForms shows) get
    // binary fractions with at most three decimal places, so 1.25 survives "1.250" exactly.
    s.LVRatio = 1.25f;
    s.GVTimeout = 65535;
    s.GUIColor[1] = 0x00010203;
    s.GUIColor[2] = 0x00FFFFFF;
    s.GUIColor[3] = 0;
    s.COMSettings.Port = 255;
    s.COMSettings.Speed = 9600;
    s.COMSettings.Parity = "even";
    s.COMSettings.DataBits = 7;
    s.COMSettings.StopBits = "1.5";
    s.COMSettings.Hanshaking = "RTS/CTS+XON/XOFF";
    for (int n = 1; n <= LoadChannelCount; ++n) {
        // 16 + n/8 ranges from 16.125 to 17.375 for n = 1..11, each exact in a single and in three
        // decimals.
        s.CalibrationSet.MValue[n] = 16 + n * 0.125f;
        s.CalibrationSet.CValue[n] = -0.5f * n;
        // Threshold fields are written with 15 significant digits, so they take arbitrary
        // fractions such as 1/(3n) or 123457.789.
        s.ChannelThresholds[n].Vmin = NominalVoltage[n] * 0.9123f;
        s.ChannelThresholds[n].Vmax = 123456.789f + n;
        s.ChannelThresholds[n].Imax = 1.0f / (3 * n);
        // 5000 * 11 + 1 = 55001 is the largest value and still fits in 16 bits.
        s.ChannelThresholds[n].Nmax = static_cast<uint16_t>(5000 * n + 1);
        // Current up to 211 fits in 8 bits and interval up to 60011 in 16; only odd channels are
        // enabled, so both boolean forms are written.
        s.TransientParams[n] = {static_cast<uint8_t>(200 + n), static_cast<uint16_t>(60000 + n), n % 2 == 1};
        s.DutDescription.MaxCurrent[n] = static_cast<uint16_t>(3 * n);
    }
    // 3.135f is written as "3.13499999046326" (see WrittenForms), so this checks that this long
    // form reads back to the same single.
    s.ChannelThresholds[1].Vmin = 3.135f;
    s.ChannelThresholds[11].Imax = 1e-6f;
    for (int n = 1; n <= 4; ++n)
        s.CalibrationSet.MTValue[n] = 1.5f * n;
    s.CalibrationSet.AREF = 2.5f;
    s.CalibrationSet.FADC = -3;
    // The largest 32-bit signed value, next to the negative FADC, tests both ends of the integer
    // reader.
    s.CalibrationSet.FCPU = 2147483647;
    s.CalibrationSet.FMCK = 1;
    s.CalibrationSet.MDAC = 1;
    s.DotShape = 2;
    s.DotWidth = 9;
    s.DotHeight = 255;
    for (int n = 1; n <= 28; ++n)
        s.Color[n] = static_cast<TColor>(n * 0x010101);
    // Order: l_max_power, h_max_power, t_max_power, rails_12V, psu_type, steps, power_5vstb.
    // t_max_power = 3 is not l + h, so the read must take the stored key rather than recompute it.
    s.AutoTestParams = {1, 2, 3, 4, 5, 6, 65535};
    // Latin-1 letters and '&' check that text comes back byte for byte.
    s.DutDescription.Vendor = "M\u00fcller & S\u00f6hne";
    // A '=' inside the value must stay part of it, so the reader must split only at the first '='.
    s.DutDescription.Model = "a=b";
    // ';' and brackets inside a value must come back as plain text.
    s.DutDescription.Code = "X-1;2 [rev]";
    // Leading zeros show that SN is kept as text, not as a number.
    s.DutDescription.SN = "000123";
    s.DutDescription.Power = 65535;
    return s;
}

} // namespace

// Each test function, and each data row, gets its own fixture: init emplaces it and cleanup
// finishes it.
class SettingsFileTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

    // Raw bytes of settings.ini in the fixture directory, for checks on line order and exact
    // written forms.
    QByteArray SettingsBytes() const { return Fixture->ReadFile("settings.ini"); }

    // Checks every default of the tables; fails the running test on the first difference.
    static void VerifyDefaults(const TAppSettings& s)
    {
        // A failing QCOMPARE returns from this helper only. The caller is already marked failed
        // and continues with its later lines.
        QCOMPARE(s.WriteLog, false);
        QCOMPARE(s.LVRatio, 0.8f);
        QCOMPARE(int(s.GVTimeout), 100);
        QCOMPARE(s.GUIColor[1], TColor(15135487));
        QCOMPARE(s.GUIColor[2], TColor(15132415));
        QCOMPARE(s.GUIColor[3], TColor(14942207));
        QCOMPARE(s.DebugMode, false);
        QCOMPARE(s.EfcPfcTest, false);
        QCOMPARE(s.ExtendedAdc, false);
        QCOMPARE(s.ExtendedAdc24, false);
        QCOMPARE(int(s.COMSettings.Port), 1);
        QCOMPARE(s.COMSettings.Speed, 115200);
        QCOMPARE(int(s.COMSettings.DataBits), 8);
        QCOMPARE(s.COMSettings.Parity, QString("none"));
        QCOMPARE(s.COMSettings.StopBits, QString("1"));
        QCOMPARE(s.COMSettings.Hanshaking, QString("none"));
        for (int n = 1; n <= LoadChannelCount; ++n) {
            QCOMPARE(s.CalibrationSet.MValue[n], 15.916f);
            QCOMPARE(s.CalibrationSet.CValue[n], 5.7f);
            QCOMPARE(s.ChannelThresholds[n].Imax, 30.0f);
            QCOMPARE(int(s.TransientParams[n].current), 0);
            QCOMPARE(int(s.TransientParams[n].interval), 0);
            QCOMPARE(s.TransientParams[n].enabled, false);
        }
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(s.CalibrationSet.MTValue[n], 0.0f);
        QCOMPARE(s.CalibrationSet.AREF, 3.3f);
        QCOMPARE(s.CalibrationSet.FADC, 2);
        QCOMPARE(s.CalibrationSet.FCPU, 18432000);
        QCOMPARE(s.CalibrationSet.FMCK, 48000000);
        QCOMPARE(int(s.CalibrationSet.MDAC), 0);
        QCOMPARE(int(s.DotShape), 0);
        QCOMPARE(int(s.DotWidth), 5);
        QCOMPARE(int(s.DotHeight), 5);
        // The 28 graph colours in index order. Comparing whole lists makes a failure print both
        // lists at once.
        const QList<TColor> colors = {255,      16747008, 16764672, 13555456, 7586560, 7069440, 65280,
                                      55155,    48788,    55246,    47838,    28143,   16715023, 16777215,
                                      8388608,  128,      255,      32768,    16711680, 65280,  55155,
                                      48788,    32896,    32768,    55246,    47838,   28143,   255};
        QList<TColor> read;
        for (int n = 1; n <= 28; ++n)
            read << s.Color[n];
        QCOMPARE(read, colors);
        const TAutoTestParams& p = s.AutoTestParams;
        QCOMPARE((QList<int>{p.l_max_power, p.h_max_power, p.t_max_power, p.rails_12V, p.psu_type, p.steps,
                             p.power_5vstb}),
                 (QList<int>{200, 1200, 1400, 2, 0, 200, 50}));
        const TDutDescription& d = s.DutDescription;
        QVERIFY(d.Vendor.isEmpty() && d.Model.isEmpty() && d.Code.isEmpty() && d.SN.isEmpty());
        QCOMPARE(int(d.Power), 0);
        QList<int> currents;
        for (int n = 1; n <= LoadChannelCount; ++n)
            currents << d.MaxCurrent[n];
        // Per-channel default MaxCurrent for channels 1..11. DutTextsAreCutOnRead relies on
        // channel 3's value of 10.
        QCOMPARE(currents, (QList<int>{20, 25, 10, 25, 25, 25, 30, 30, 30, 30, 30}));
    }

private slots:
    // Qt runs init before and cleanup after every test function and every data row.
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    // Four ways to reach defaults: no file, a zero-byte file, a file whose sections are not read,
    // and DefaultAppSettings() with no file at all.
    void Defaults_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("no file") << "absent";
        QTest::newRow("empty file") << "empty";
        // "[Generals]" is not "[General]" and "[Other]" is not "[Connection]", so GVTimeout stays
        // 100 and Speed and Port stay at their defaults.
        QTest::newRow("only other sections") << "foreign";
        QTest::newRow("DefaultAppSettings") << "function";
    }
    void Defaults()
    {
        QFETCH(QString, source);
        // The sources exclude one another, so separate ifs act like an else-if chain.
        if (source == "empty")
            Fixture->WriteFile("settings.ini", "");
        if (source == "foreign")
            Fixture->WriteFile("settings.ini", "[Other]\r\nSpeed=9600\r\nPort=4\r\n\r\n[Generals]\r\nGVTimeout=5\r\n");
        if (source == "function") {
            // This row never reads, so VerifyDefaults checks the function against the same table a
            // read without a file produces.
            AppSettings = DefaultAppSettings();
        } else {
            ReadWholeConfiguration();
        }
        VerifyDefaults(AppSettings);
        // Reading never creates the file.
        QCOMPARE(QFile::exists(SettingsFilePath()), source != "absent" && source != "function");
    }

    // Threshold defaults depend on the channel, unlike the loop-checked fields in VerifyDefaults;
    // one row per channel.
    void ThresholdDefaults_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<float>("vmin");
        QTest::addColumn<float>("vmax");
        QTest::addColumn<int>("nmax");
        QTest::newRow("+3.3V") << 1 << 3.135f << 3.465f << 50;
        QTest::newRow("+5V") << 2 << 4.75f << 5.25f << 50;
        QTest::newRow("+5Vstb") << 3 << 4.75f << 5.25f << 50;
        // Channels 4..11 are the 12 V rails, labelled +12V1..+12V8 by n - 3.
        for (int n = 4; n <= 11; ++n)
            QTest::addRow("+12V%d", n - 3) << n << 11.4f << 12.6f << 120;
    }
    void ThresholdDefaults()
    {
        QFETCH(int, channel);
        QFETCH(float, vmin);
        QFETCH(float, vmax);
        QFETCH(int, nmax);
        // Without a file, ReadSettingsFile alone fills [Tresholds], since WriteSettingsFile is the
        // one that writes it.
        ReadSettingsFile();
        const TChannelThreshold& t = AppSettings.ChannelThresholds[channel];
        QCOMPARE(t.Vmin, vmin);
        QCOMPARE(t.Vmax, vmax);
        QCOMPARE(int(t.Nmax), nmax);
        // Ties DefaultAppSettings() to what a read without a file gives, channel by channel.
        QCOMPARE(DefaultAppSettings().ChannelThresholds[channel].Vmin, vmin);
    }

    // Each row is one file, one field and its expected value. Doubles let integers, booleans and
    // singles share a column; a single is given as double(0.8f) so it compares exactly with the
    // widened field.
    void ReadValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // A value that does not parse leaves the field at its default.
        QTest::newRow("Speed=abc") << QByteArray("[Connection]\r\nSpeed=abc\r\n") << "Speed" << 115200.0;
        // Section and key names match regardless of case.
        QTest::newRow("names in other case") << QByteArray("[connection]\r\nSPEED=9600\r\n") << "Speed" << 9600.0;
        // Only '.' is a decimal separator; "0,5" is rejected and the default 0.8 stays.
        QTest::newRow("LVRatio=0,5") << QByteArray("[General]\r\nLVRatio=0,5\r\n") << "LVRatio" << double(0.8f);
        QTest::newRow("LVRatio too large for a single") << QByteArray("[General]\r\nLVRatio=1e39\r\n") << "LVRatio" << double(0.8f);
        QTest::newRow("Vmin1 too large for a single") << QByteArray("[Tresholds]\r\nVmin1=-1e39\r\n") << "Vmin1" << double(3.135f);
        // Spaces around the value are trimmed before parsing.
        QTest::newRow("LVRatio=0.5") << QByteArray("[General]\r\nLVRatio= 0.5 \r\n") << "LVRatio" << 0.5;
        // A number outside the field's range is rejected: 257 and -1 give the default port, while
        // 255 is kept.
        QTest::newRow("Port=257") << QByteArray("[Connection]\r\nPort=257\r\n") << "Port" << 1.0;
        QTest::newRow("Port=-1 does not fit: the default") << QByteArray("[Connection]\r\nPort=-1\r\n") << "Port" << 1.0;
        QTest::newRow("Port=255 fits") << QByteArray("[Connection]\r\nPort=255\r\n") << "Port" << 255.0;
        // A '$' prefix reads the rest as hex, so "$10" is 16.
        QTest::newRow("Port=$10") << QByteArray("[Connection]\r\nPort=$10\r\n") << "Port" << 16.0;
        QTest::newRow("DotWidth=300 does not fit: the default") << QByteArray("[Graph]\r\nDotWidth=300\r\n") << "DotWidth" << 5.0;
        QTest::newRow("GVTimeout=-1 does not fit: the default") << QByteArray("[General]\r\nGVTimeout=-1\r\n") << "GVTimeout" << 100.0;
        QTest::newRow("GVTimeout=65535 fits") << QByteArray("[General]\r\nGVTimeout=65535\r\n") << "GVTimeout" << 65535.0;
        // "$FFFFFFFF" is taken as the 32-bit value -1, which is below GVTimeout's range, so the
        // default stays.
        QTest::newRow("GVTimeout=$FFFFFFFF is -1") << QByteArray("[General]\r\nGVTimeout=$FFFFFFFF\r\n") << "GVTimeout" << 100.0;
        QTest::newRow("MaxCurrent1=-5 does not fit: the default") << QByteArray("[PSU]\r\nMaxCurrent1=-5\r\n") << "MaxCurrent1" << 20.0;
        QTest::newRow("GVTimeout=65636") << QByteArray("[General]\r\nGVTimeout=65636\r\n") << "GVTimeout" << 100.0;
        // A fraction is not an integer, so Nmax1 keeps its default of 50.
        QTest::newRow("Nmax1=5.5") << QByteArray("[Tresholds]\r\nNmax1=5.5\r\n") << "Nmax1" << 50.0;
        QTest::newRow("Nmax4=70000 does not fit: the default") << QByteArray("[Tresholds]\r\nNmax4=70000\r\n") << "Nmax4" << 120.0;
        QTest::newRow("Vmin1 empty") << QByteArray("[Tresholds]\r\nVmin1=\r\n") << "Vmin1" << double(3.135f);
        // The 15-digit form a save writes reads back as the same single 3.135f.
        QTest::newRow("Vmin1 written form") << QByteArray("[Tresholds]\r\nVmin1=3.13499999046326\r\n") << "Vmin1" << double(3.135f);
        // A "0x" prefix is also read as hex here: 0x00FF00 is 65280.
        QTest::newRow("Color1 in hex") << QByteArray("[Graph]\r\nColor1=0x00FF00\r\n") << "Color1" << 65280.0;
        QTest::newRow("MDAC=258 does not fit: the default") << QByteArray("[Stand]\r\nMDAC=258\r\n") << "MDAC" << 0.0;
        QTest::newRow("MDAC=1") << QByteArray("[Stand]\r\nMDAC=1\r\n") << "MDAC" << 1.0;
        QTest::newRow("FCPU=garbage") << QByteArray("[Stand]\r\nFCPU=18.432 MHz\r\n") << "FCPU" << 18432000.0;
        // DebugMode turns on only for this exact number. One less leaves it off, and the same
        // number written in '$' hex is accepted.
        QTest::newRow("Debug=52917") << QByteArray("[General]\r\nDebug=52917\r\n") << "DebugMode" << 1.0;
        QTest::newRow("Debug=52916") << QByteArray("[General]\r\nDebug=52916\r\n") << "DebugMode" << 0.0;
        QTest::newRow("Debug in hex") << QByteArray("[General]\r\nDebug=$CEB5\r\n") << "DebugMode" << 1.0;
        // Only 1 turns EfcPfcTest on; 2 leaves it off.
        QTest::newRow("EFC_PFC_Test=1") << QByteArray("[General]\r\nEFC_PFC_Test=1\r\n") << "EfcPfcTest" << 1.0;
        QTest::newRow("EFC_PFC_Test=2") << QByteArray("[General]\r\nEFC_PFC_Test=2\r\n") << "EfcPfcTest" << 0.0;
        // Extended_ADC=12 sets ExtendedAdc alone. 24 sets both flags. Any other value, such as 13,
        // sets neither.
        QTest::newRow("Extended_ADC=12") << QByteArray("[General]\r\nExtended_ADC=12\r\n") << "ExtendedAdc" << 1.0;
        QTest::newRow("Extended_ADC=12, not 24") << QByteArray("[General]\r\nExtended_ADC=12\r\n") << "ExtendedAdc24" << 0.0;
        QTest::newRow("Extended_ADC=24") << QByteArray("[General]\r\nExtended_ADC=24\r\n") << "ExtendedAdc" << 1.0;
        QTest::newRow("Extended_ADC=24, four decimals") << QByteArray("[General]\r\nExtended_ADC=24\r\n") << "ExtendedAdc24" << 1.0;
        QTest::newRow("Extended_ADC=13") << QByteArray("[General]\r\nExtended_ADC=13\r\n") << "ExtendedAdc" << 0.0;
        // Any non-zero number turns WriteLog on, but a word that does not parse, such as "yes",
        // leaves it at false.
        QTest::newRow("WriteLog=2") << QByteArray("[General]\r\nWriteLog=2\r\n") << "WriteLog" << 1.0;
        QTest::newRow("WriteLog=yes") << QByteArray("[General]\r\nWriteLog=yes\r\n") << "WriteLog" << 0.0;
        // Without its own key, t_max_power is l + h after both are read: 300 + 900 = 1200. With
        // only h = 100, the default l of 200 gives 300.
        QTest::newRow("t_max_power from the two just read")
            << QByteArray("[ATS]\r\nl_max_power=300\r\nh_max_power=900\r\n") << "t_max_power" << 1200.0;
        QTest::newRow("t_max_power from a default and a value")
            << QByteArray("[ATS]\r\nh_max_power=100\r\n") << "t_max_power" << 300.0;
        // Both values are rejected, so the defaults 200 + 1200 give 1400.
        QTest::newRow("t_max_power from values that do not fit: the defaults")
            << QByteArray("[ATS]\r\nl_max_power=65537\r\nh_max_power=abc\r\n") << "t_max_power" << 1400.0;
        // 65535 + 65535 does not fit in 16 bits. The test expects 65535, not the default 1400.
        QTest::newRow("t_max_power from a sum that does not fit")
            << QByteArray("[ATS]\r\nl_max_power=65535\r\nh_max_power=65535\r\n") << "t_max_power" << 65535.0;
        // A t_max_power key wins over the sum.
        QTest::newRow("t_max_power given")
            << QByteArray("[ATS]\r\nl_max_power=300\r\nh_max_power=900\r\nt_max_power=1000\r\n") << "t_max_power" << 1000.0;
        // Current is 8-bit: 300 is rejected and 255 kept.
        QTest::newRow("Current1=300 does not fit: the default") << QByteArray("[TR]\r\nCurrent1=300\r\n") << "Current1" << 0.0;
        QTest::newRow("Current1=255 fits") << QByteArray("[TR]\r\nCurrent1=255\r\n") << "Current1" << 255.0;
        QTest::newRow("Interval11=1500") << QByteArray("[TR]\r\nInterval11=1500\r\n") << "Interval11" << 1500.0;
        QTest::newRow("Enabled3=1") << QByteArray("[TR]\r\nEnabled3=1\r\n") << "Enabled3" << 1.0;
        QTest::newRow("MaxCurrent1=x") << QByteArray("[PSU]\r\nMaxCurrent1=x\r\n") << "MaxCurrent1" << 20.0;
        QTest::newRow("Power=70000 does not fit: the default") << QByteArray("[PSU]\r\nPower=70000\r\n") << "Power" << 0.0;
    }
    // The table maps a row's field name to a getter, each widened to double so one QCOMPARE serves
    // every type.
    void ReadValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(double, expected);
        Fixture->WriteFile("settings.ini", file);
        ReadWholeConfiguration();
        const TAppSettings& s = AppSettings;
        const std::map<QString, std::function<double()>> fields = {
            {"Speed", [&] { return double(s.COMSettings.Speed); }},
            {"Port", [&] { return double(s.COMSettings.Port); }},
            {"LVRatio", [&] { return double(s.LVRatio); }},
            {"GVTimeout", [&] { return double(s.GVTimeout); }},
            {"WriteLog", [&] { return double(s.WriteLog); }},
            {"DebugMode", [&] { return double(s.DebugMode); }},
            {"EfcPfcTest", [&] { return double(s.EfcPfcTest); }},
            {"ExtendedAdc", [&] { return double(s.ExtendedAdc); }},
            {"ExtendedAdc24", [&] { return double(s.ExtendedAdc24); }},
            {"DotWidth", [&] { return double(s.DotWidth); }},
            {"Color1", [&] { return double(s.Color[1]); }},
            {"MDAC", [&] { return double(s.CalibrationSet.MDAC); }},
            {"FCPU", [&] { return double(s.CalibrationSet.FCPU); }},
            {"Vmin1", [&] { return double(s.ChannelThresholds[1].Vmin); }},
            {"Nmax1", [&] { return double(s.ChannelThresholds[1].Nmax); }},
            {"Nmax4", [&] { return double(s.ChannelThresholds[4].Nmax); }},
            {"t_max_power", [&] { return double(s.AutoTestParams.t_max_power); }},
            {"Current1", [&] { return double(s.TransientParams[1].current); }},
            {"Interval11", [&] { return double(s.TransientParams[11].interval); }},
            {"Enabled3", [&] { return double(s.TransientParams[3].enabled); }},
            {"MaxCurrent1", [&] { return double(s.DutDescription.MaxCurrent[1]); }},
            {"Power", [&] { return double(s.DutDescription.Power); }},
        };
        // A misspelt field name in a row fails here with the name printed, before at() could
        // throw.
        QVERIFY2(fields.count(field) == 1, qPrintable(field));
        QCOMPARE(fields.at(field)(), expected);
    }

    // Reads a DUT record from its own profile file, without touching settings.ini.
    void DutTextsAreCutOnRead()
    {
        // 40 characters, ten per group, so the first 30 end with the lower-case letters.
        const QByteArray forty = "ABCDEFGHIJ0123456789abcdefghij!!!!!!!!!!";
        // [Other] also has a Vendor key and must be ignored. "[psu]" is matched despite its case,
        // and "Code" has spaces around its value.
        Fixture->WriteFile("profile.ini", "[Other]\r\nVendor=wrong\r\n[psu]\r\nVendor=" + forty + "\r\nModel=" + forty.left(30)
                                              + "\r\nCode= C1 \r\nSN=\r\n");
        TDutDescription record;
        // Reserved is prefilled with 7 and SN with "old", so any overwrite by the reader shows.
        std::fill(std::begin(record.Reserved), std::end(record.Reserved), uint8_t(7));
        record.SN = "old";
        ReadDutDescription(record, Fixture->Path("profile.ini"));
        // Vendor is cut to its first 30 characters. Model, at exactly 30, is kept whole.
        QCOMPARE(record.Vendor, QString(forty.left(30)));
        QCOMPARE(record.Model, QString(forty.left(30)));
        QCOMPARE(record.Code, QString("C1"));
        // A key present with an empty value clears the old text rather than keeping it.
        QCOMPARE(record.SN, QString());
        // The reserved bytes are never read from a file.
        QCOMPARE(int(record.Reserved[0]), 7);
        QCOMPARE(int(record.Reserved[5]), 7);
        // No MaxCurrent key is in the profile, and channel 3 stays at 10.
        QCOMPARE(int(record.MaxCurrent[3]), 10);
    }

    // Expected whole lines. F3 (three decimals) is used for LVRatio and the M, C, MT and AREF
    // keys. Thresholds use 15 significant digits, so 3.135f widened prints as 3.13499999046326,
    // while 4.75 is exact and 30 gets no decimal point at all.
    void WrittenForms_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("LVRatio F3") << "LVRatio=0.800";
        QTest::newRow("M3V3 F3") << "M3V3=15.916";
        QTest::newRow("C12V8 F3") << "C12V8=5.700";
        QTest::newRow("MT4 F3 of zero") << "MT4=0.000";
        QTest::newRow("AREF F3") << "AREF=3.300";
        // C5V is channel 2's CValue, set to -0.5 in WrittenForms.
        QTest::newRow("negative F3") << "C5V=-0.500";
        // M5V is channel 2's MValue, 16.0006, which three decimals round to 16.001.
        QTest::newRow("F3 rounds") << "M5V=16.001";
        QTest::newRow("Vmin1 G15") << "Vmin1=3.13499999046326";
        QTest::newRow("Vmax1 G15") << "Vmax1=3.46499991416931";
        QTest::newRow("Vmin2 G15 exact") << "Vmin2=4.75";
        QTest::newRow("Vmin4 G15") << "Vmin4=11.3999996185303";
        QTest::newRow("Vmax11 G15") << "Vmax11=12.6000003814697";
        QTest::newRow("Imax G15 whole") << "Imax1=30";
        QTest::newRow("Nmax plain digits") << "Nmax1=50";
        QTest::newRow("Nmax 16 bits") << "Nmax11=65535";
        QTest::newRow("boolean") << "WriteLog=0";
        QTest::newRow("integer") << "GVTimeout=100";
        QTest::newRow("colour") << "GUIColor1=15135487";
        QTest::newRow("graph colour") << "Color13=16715023";
        QTest::newRow("32-bit integer") << "FMCK=48000000";
        QTest::newRow("Parity") << "Parity=odd";
        QTest::newRow("Hanshaking") << "Hanshaking=none";
        QTest::newRow("empty text") << "Vendor=";
        QTest::newRow("max current") << "MaxCurrent3=10";
        QTest::newRow("transient boolean") << "Enabled1=1";
        QTest::newRow("transient interval") << "Interval11=0";
        QTest::newRow("auto-testing") << "t_max_power=1400";
    }
    // Saves defaults with a few fields changed, then looks for one row's line in the file.
    void WrittenForms()
    {
        QFETCH(QString, line);
        AppSettings = DefaultAppSettings();
        AppSettings.COMSettings.Parity = "odd";
        AppSettings.CalibrationSet.CValue[2] = -0.5f;
        AppSettings.CalibrationSet.MValue[2] = 16.0006f;
        AppSettings.ChannelThresholds[11].Nmax = 65535;
        AppSettings.TransientParams[1].enabled = true;
        WriteWholeConfiguration();
        // The leading "\r\n" makes the first line of the file match like any other. Requiring CRLF
        // on both sides means only whole lines match, so "Imax1=30" cannot match inside
        // "Imax1=300".
        const QString file = "\r\n" + QString::fromLatin1(SettingsBytes());
        QVERIFY2(file.contains("\r\n" + line + "\r\n"), qPrintable(file));
    }

    // A fresh save puts the six main sections in this fixed order. [General] holds only these six
    // keys, so Debug, EFC_PFC_Test and Extended_ADC are read but never written from the record.
    void KeysInOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keys");
        const QStringList settingsSections = {"PSU", "General", "Connection", "Stand", "Graph", "Tresholds"};
        QTest::newRow("[PSU]") << "settings" << settingsSections << "PSU"
                               << QStringList{"Vendor", "Model", "Code", "SN", "Power"} + Numbered({"MaxCurrent"}, 11);
        QTest::newRow("[General] without the hand-set keys")
            << "settings" << settingsSections << "General"
            << QStringList{"WriteLog", "LVRatio", "GVTimeout", "GUIColor1", "GUIColor2", "GUIColor3"};
        QTest::newRow("[Connection]") << "settings" << settingsSections << "Connection"
                                      << QStringList{"Port", "Speed", "DataBits", "Parity", "StopBits", "Hanshaking"};
        // [Stand] holds the eleven M keys, then the eleven C keys, then MT1..MT4 and the five
        // single values.
        QTest::newRow("[Stand]") << "settings" << settingsSections << "Stand"
                                 << Prefixed("M", CalibrationNames) + Prefixed("C", CalibrationNames)
                                        + QStringList{"MT1", "MT2", "MT3", "MT4", "AREF", "FADC", "FCPU", "FMCK", "MDAC"};
        QTest::newRow("[Graph]") << "settings" << settingsSections << "Graph"
                                 << QStringList{"DotShape", "DotWidth", "DotHeight"} + Numbered({"Color"}, 28);
        // Threshold keys are grouped by channel: Vmin1, Vmax1, Imax1, Nmax1, Vmin2, and so on.
        QTest::newRow("[Tresholds]") << "settings" << settingsSections << "Tresholds"
                                     << Numbered({"Vmin", "Vmax", "Imax", "Nmax"}, 11);
        QTest::newRow("[TR]") << "transient" << QStringList{"TR"} << "TR" << Numbered({"Current", "Interval", "Enabled"}, 11);
        QTest::newRow("[ATS]") << "autotest" << QStringList{"ATS"} << "ATS"
                               << QStringList{"l_max_power", "h_max_power", "t_max_power", "rails_12V", "psu_type",
                                              "steps", "power_5vstb"};
        // WriteDutDescription into an empty settings file writes only [PSU], with the same keys as
        // the main save.
        QTest::newRow("DUT profile") << "profile" << QStringList{"PSU"} << "PSU"
                                     << QStringList{"Vendor", "Model", "Code", "SN", "Power"} + Numbered({"MaxCurrent"}, 11);
    }
    // Each row starts in an empty directory, so the file holds only what its one operation wrote.
    void KeysInOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, sections);
        QFETCH(QString, section);
        QFETCH(QStringList, keys);
        AppSettings = DefaultAppSettings();
        if (operation == "settings")
            WriteSettingsFile();
        else if (operation == "transient")
            WriteTransientParams();
        else if (operation == "autotest")
            WriteAutoTestSection();
        else
            WriteDutDescription(AppSettings.DutDescription, SettingsFilePath());
        const TFileLayout layout = LayoutOf(SettingsBytes());
        // Sections are compared first. If they differ, QCOMPARE returns before at() could throw on
        // a missing section.
        QCOMPARE(layout.Sections, sections);
        QCOMPARE(layout.Keys.at(section), keys);
    }

    // Every field of UnusualSettings must survive write, reset and read. ResetAppSettings makes
    // sure the values come from the file and not from memory.
    void EverythingSurvivesASave()
    {
        const TAppSettings saved = UnusualSettings();
        AppSettings = saved;
        WriteWholeConfiguration();
        ResetAppSettings();
        ReadWholeConfiguration();
        QCOMPARE(Differences(AppSettings, saved), QStringList());
        QCOMPARE(AppSettings.COMSettings.Parity, QString("even"));

        // A second save of what was read changes nothing in the file.
        const QByteArray first = SettingsBytes();
        // Rewriting what was just read gives the same bytes: each written form reads back to a
        // value that prints the same, and nothing is added to the file on a repeat save.
        WriteWholeConfiguration();
        QCOMPARE(SettingsBytes(), first);
    }

    // The line station's settings: the archive folder and where the records go, never a password.
    void StationAndResultsSurviveASave()
    {
        // These four fields lie outside Differences, so they are set here and checked one by one.
        AppSettings = UnusualSettings();
        AppSettings.Station = "Line 2 / bay 4";
        AppSettings.Operator = "K. M\u00fcller";
        AppSettings.ArchiveFolder = "/srv/archive=units";
        // In the order Driver, Host, Port, Database, User, as the comparison below reads them.
        AppSettings.Results = {"postgresql", "/run/postgresql", 6543, "line", "station2"};
        WriteWholeConfiguration();
        ResetAppSettings();
        ReadWholeConfiguration();
        QCOMPARE(AppSettings.Station, QString("Line 2 / bay 4"));
        QCOMPARE(AppSettings.Operator, QString("K. M\u00fcller"));
        QCOMPARE(AppSettings.ArchiveFolder, QString("/srv/archive=units"));
        const TResultsSettings& r = AppSettings.Results;
        QCOMPARE(QStringList({r.Driver, r.Host, QString::number(r.Port), r.Database, r.User}),
                 QStringList({"postgresql", "/run/postgresql", "6543", "line", "station2"}));
        const TFileLayout layout = LayoutOf(SettingsBytes());
        // [Results] has exactly these five keys, in this order.
        QCOMPARE(layout.Keys.at("Results"), QStringList({"Driver", "Host", "Port", "Database", "User"}));
        // The check lower-cases the bytes, so no spelling of "password" may appear anywhere in the
        // file.
        QVERIFY(!SettingsBytes().toLower().contains("password"));

        // Saved alone, as the Station page saves them, and set back to their defaults.
        AppSettings.ArchiveFolder.clear();
        AppSettings.Results = TResultsSettings();
        // Only the Station page's fields are written here; the rest of the file stays as saved
        // above.
        WriteStationSettings();
        ResetAppSettings();
        ReadSettingsFile();
        QCOMPARE(AppSettings.ArchiveFolder, QString());
        // A default TResultsSettings reads back as driver "sqlite" on port 5432 with no host.
        // Station was saved again with its value and is read back.
        QCOMPARE(AppSettings.Results.Driver, QString("sqlite"));
        QCOMPARE(AppSettings.Results.Port, 5432);
        QCOMPARE(AppSettings.Results.Host, QString());
        QCOMPARE(AppSettings.Station, QString("Line 2 / bay 4"));
    }

    // Driver names are lower-cased. An unknown driver falls back to "sqlite". A port outside 16
    // bits or not a number falls back to 5432 without changing the driver.
    void ResultsSettingsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("port");
        // This row writes a zero-byte file, which reads like a file with no [Results] section.
        QTest::newRow("absent") << QByteArray() << "sqlite" << 5432;
        QTest::newRow("postgresql in capitals") << QByteArray("[Results]\r\nDriver=PostgreSQL\r\nPort=5433\r\n") << "postgresql" << 5433;
        QTest::newRow("unknown driver") << QByteArray("[Results]\r\nDriver=oracle\r\n") << "sqlite" << 5432;
        QTest::newRow("port out of range") << QByteArray("[Results]\r\nDriver=postgresql\r\nPort=70000\r\n") << "postgresql" << 5432;
        QTest::newRow("port not a number") << QByteArray("[Results]\r\nPort=x\r\n") << "sqlite" << 5432;
    }
    void ResultsSettingsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, driver);
        QFETCH(int, port);
        Fixture->WriteFile("settings.ini", file);
        ReadSettingsFile();
        QCOMPARE(AppSettings.Results.Driver, driver);
        QCOMPARE(AppSettings.Results.Port, port);
    }

    // A bench that never set them gets no [Station] or [Results] in its file.
    void BenchFileGetsNoStationSections()
    {
        // Defaults for the station fields write no [Station] or [Results], as this test checks.
        AppSettings = DefaultAppSettings();
        WriteWholeConfiguration();
        const TFileLayout layout = LayoutOf(SettingsBytes());
        QVERIFY(!layout.Sections.contains("Station"));
        QVERIFY(!layout.Sections.contains("Results"));
    }

    // A save into an existing file keeps every section and key it finds where they are and as they
    // are spelled. It updates known keys in place and appends missing ones at the end of their
    // section.
    void SaveKeepsHandWrittenKeysInPlace()
    {
        // Keys the save never writes (Debug, Extended_ADC, MyOwnKey), an unknown section, and a
        // section and key in other case.
        Fixture->WriteFile("settings.ini", "[General]\r\n"
                                           "Debug=52917\r\n"
                                           "WriteLog=1\r\n"
                                           "Extended_ADC=24\r\n"
                                           "MyOwnKey=hello\r\n"
                                           "\r\n"
                                           "[Custom]\r\n"
                                           "foo=bar\r\n"
                                           "\r\n"
                                           "[connection]\r\n"
                                           "PORT=3\r\n");
        ReadWholeConfiguration();
        QVERIFY(AppSettings.DebugMode && AppSettings.ExtendedAdc24 && AppSettings.WriteLog);
        AppSettings.COMSettings.Parity = "mark";
        WriteSettingsFile();
        // Existing keys keep their lines and missing [General] keys follow them. [Custom] stays
        // where it was. "[connection]" and "PORT=3" keep their spelling, so no second Port key is
        // added. Sections absent from the file, starting with [PSU], come after.
        const QByteArray expectedStart = "[General]\r\n"
                                         "Debug=52917\r\n"
                                         "WriteLog=1\r\n"
                                         "Extended_ADC=24\r\n"
                                         "MyOwnKey=hello\r\n"
                                         "LVRatio=0.800\r\n"
                                         "GVTimeout=100\r\n"
                                         "GUIColor1=15135487\r\n"
                                         "GUIColor2=15132415\r\n"
                                         "GUIColor3=14942207\r\n"
                                         "\r\n"
                                         "[Custom]\r\n"
                                         "foo=bar\r\n"
                                         "\r\n"
                                         "[connection]\r\n"
                                         "PORT=3\r\n"
                                         "Speed=115200\r\n"
                                         "DataBits=8\r\n"
                                         "Parity=mark\r\n"
                                         "StopBits=1\r\n"
                                         "Hanshaking=none\r\n"
                                         "\r\n"
                                         "[PSU]\r\n"
                                         "Vendor=\r\n";
        const QByteArray file = SettingsBytes();
        QVERIFY2(file.startsWith(expectedStart), file.constData());

        ResetAppSettings();
        ReadSettingsFile();
        // The hand-written flags still work after the save; they are read back from their kept
        // lines.
        QVERIFY(AppSettings.DebugMode);
        QVERIFY(AppSettings.ExtendedAdc && AppSettings.ExtendedAdc24);
        QCOMPARE(int(AppSettings.COMSettings.Port), 3);
        QCOMPARE(AppSettings.COMSettings.Parity, QString("mark"));
    }

    // WriteDutDescription changes only [PSU]. [Connection] before it and [ATS] after it are
    // untouched.
    void ProfileWriteReplacesOnlyItsSection()
    {
        const QByteArray other = "[Connection]\r\nPort=4\r\n\r\n";
        Fixture->WriteFile("settings.ini", other + "[PSU]\r\nVendor=Old\r\nPower=300\r\n\r\n[ATS]\r\nsteps=5\r\n");
        TDutDescription record;
        record.Vendor = "New";
        record.Power = 450;
        for (int n = 1; n <= LoadChannelCount; ++n)
            record.MaxCurrent[n] = static_cast<uint16_t>(n);
        WriteDutDescription(record, SettingsFilePath());
        const QByteArray file = SettingsBytes();
        // Vendor and Power are updated on their own lines, and the missing Model is appended right
        // after them.
        QVERIFY(file.startsWith(other + "[PSU]\r\nVendor=New\r\nPower=450\r\nModel=\r\n"));
        // The blank line between [PSU] and [ATS] is kept, with the last MaxCurrent key just before
        // it.
        QVERIFY(file.endsWith("MaxCurrent11=11\r\n\r\n[ATS]\r\nsteps=5\r\n"));
        TDutDescription back;
        ReadDutDescription(back, SettingsFilePath());
        QCOMPARE(back.Vendor, QString("New"));
        QCOMPARE(int(back.Power), 450);
        QCOMPARE(int(back.MaxCurrent[7]), 7);
    }

    // Seven texts in the order l, h, t, rails_12V, psu_type, steps, power_5vstb. An empty text
    // leaves its field as it was. Even with h set to 900, t stays 1400, so t is not recomputed
    // here.
    void TakeAutoTestTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QString>("error");
        QTest::newRow("all filled") << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QList<int>{1, 2, 3, 4, 5, 6, 7}
                                    << QString();
        QTest::newRow("empty texts keep their fields") << QStringList{"", "900", "", "", "", "", ""}
                                                       << QList<int>{200, 900, 1400, 2, 0, 200, 50} << QString();
        // Numbers keep their low 16 bits: 65536 becomes 0, 70000 becomes 70000 - 65536 = 4464, and
        // -1 becomes 65535.
        QTest::newRow("low 16 bits") << QStringList{"65536", "70000", "-1", "", "", "", ""}
                                     << QList<int>{0, 4464, 65535, 2, 0, 200, 50} << QString();
        // Conversion stops at the first text that is not a number. Fields before it are set; it
        // and all later ones keep their values, and an EConvertError carries the quoted text.
        QTest::newRow("not a number stops there")
            << QStringList{"10", "20", "abc", "40", "50", "60", "70"} << QList<int>{10, 20, 1400, 2, 0, 200, 50}
            << "'abc' is not a valid integer value";
        QTest::newRow("first text not a number") << QStringList{"12a", "5", "", "", "", "", ""}
                                                 << QList<int>{200, 1200, 1400, 2, 0, 200, 50}
                                                 << "'12a' is not a valid integer value";
        // A single space is not treated as empty, so it is rejected like any other non-number.
        QTest::newRow("blank is not empty") << QStringList{"", "", "", "", "", "", " "}
                                            << QList<int>{200, 1200, 1400, 2, 0, 200, 50}
                                            << "' ' is not a valid integer value";
    }
    void TakeAutoTestTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, fields);
        QFETCH(QString, error);
        AppSettings = DefaultAppSettings();
        std::array<QString, 7> input;
        // Every row has seven texts, so all of `input` is filled.
        std::copy(texts.begin(), texts.end(), input.begin());
        QString thrown;
        try {
            ::TakeAutoTestTexts(input);
        } catch (const EConvertError& e) {
            thrown = e.Message;
        }
        QCOMPARE(thrown, error);
        const TAutoTestParams& p = AppSettings.AutoTestParams;
        QCOMPARE((QList<int>{p.l_max_power, p.h_max_power, p.t_max_power, p.rails_12V, p.psu_type, p.steps,
                             p.power_5vstb}),
                 fields);
        // Taking the texts changes only AppSettings and writes no file.
        QVERIFY(!QFile::exists(SettingsFilePath()));
    }

    // Two obstacles times four writers gives eight rows.
    void RefusedSave_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("operation");
        for (const char* operation : {"settings", "transient", "autotest", "profile"}) {
            QTest::addRow("settings.ini is a directory, %s", operation) << "directory" << operation;
            QTest::addRow("program directory is a file, %s", operation) << "file" << operation;
        }
    }
    void RefusedSave()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, operation);
        if (obstacle == "directory") {
            // A directory named settings.ini cannot be opened as a file for writing.
            QVERIFY(QDir(Fixture->Dir()).mkdir("settings.ini"));
        } else {
            Fixture->WriteFile("plain", "x");
            // AppDir now names a regular file, so the settings path lies beneath a file and cannot
            // be created.
            AppDir = Fixture->Path("plain") + "/";
        }
        AppSettings = DefaultAppSettings();
        QString thrown;
        try {
            if (operation == "settings")
                WriteSettingsFile();
            else if (operation == "transient")
                WriteTransientParams();
            else if (operation == "autotest")
                WriteAutoTestSection();
            else
                WriteDutDescription(AppSettings.DutDescription, SettingsFilePath());
        } catch (const EIniWriteError& e) {
            thrown = e.Message;
        }
        // The message is built from AppDir, so it names whichever path the row blocked.
        QCOMPARE(thrown, "Unable to write to " + AppDir + "settings.ini");
        // Reading what cannot be written gives the defaults without a fault.
        ResetAppSettings();
        ReadWholeConfiguration();
        VerifyDefaults(AppSettings);
    }

    // Checks that a write cut off partway leaves a file holding exactly a prefix of whole lines,
    // with nothing after the failed key.
    void RefusalMidwayKeepsTheKeysWrittenBefore()
    {
#ifdef Q_OS_LINUX
        // The whole save, for comparison.
        AppSettings = UnusualSettings();
        WriteSettingsFile();
        const QByteArray whole = SettingsBytes();
        QVERIFY(QFile::remove(SettingsFilePath()));

        // Then the same save while no file may grow beyond `limit` bytes: somewhere in the
        // middle a key no longer fits.
        constexpr rlim_t limit = 1000;
        // The full file is more than twice the limit, so the cut falls well inside the save.
        QVERIFY(whole.size() > qsizetype(limit) * 2);
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = limit;
        // A write beyond RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process.
        // Ignoring it makes the write fail with an error instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString thrown;
        try {
            WriteSettingsFile();
        } catch (const EIniWriteError& e) {
            thrown = e.Message;
        }
        // The limit and the handler are restored before any check, because a failing QCOMPARE
        // returns from the test.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(thrown, "Unable to write to " + SettingsFilePath());
        const QByteArray partial = SettingsBytes();
        // Every key before the one that failed is in the file, whole; nothing after it.
        QVERIFY(partial.size() <= qsizetype(limit));
        QVERIFY(partial.endsWith("\r\n"));
        QVERIFY(whole.startsWith(partial));
        // From the end of the partial file, this finds the next '=' in the full file, skipping any
        // header or blank line, then adds 2 past that line's "\r\n". For example, with 990 bytes
        // kept and the next key line ending at 1020, this gives 1020.
        const qsizetype failedKeyEnd = whole.indexOf("\r\n", whole.indexOf('=', partial.size())) + 2;
        // The first missing key line would have crossed the limit, so no key that fit was dropped.
        QVERIFY(failedKeyEnd > qsizetype(limit));
        // Hidden files are included, so no temporary or backup file is left next to settings.ini.
        QCOMPARE(QDir(Fixture->Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
#else
        QSKIP("needs a file size limit");
#endif
    }
};

// The Q_OBJECT class is declared in this .cpp, so moc's output for this file is included right
// after.
TARVIK_TEST(SettingsFileTest)
#include "SettingsFileTest.moc"
