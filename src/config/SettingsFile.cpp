/*
 * Moves the program's global AppSettings to and from settings.ini, and DUT descriptions to and
 * from their profile files. Each section has a reader that takes a TIniFile and fills one record,
 * falling back to built-in values. DefaultAppSettings runs the same readers on a nameless file, so
 * the defaults and the fallbacks are the same numbers. Readers refuse values that their narrow
 * fields cannot hold. Writers go key by key, and every write rewrites the file. The transient [TR]
 * and auto-test [ATS] sections have their own read and write calls, apart from ReadSettingsFile
 * and WriteSettingsFile.
 */
#include "config/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "config/IniFile.h"
#include "core/AppPaths.h"
#include "core/Conversions.h"
#include "core/ProgramState.h"

namespace {

const QString General = QStringLiteral("General");
const QString Connection = QStringLiteral("Connection");
const QString Stand = QStringLiteral("Stand");
const QString Graph = QStringLiteral("Graph");
const QString Thresholds = QStringLiteral("Tresholds");
const QString AutoTest = QStringLiteral("ATS");
const QString Transient = QStringLiteral("TR");
const QString Psu = QStringLiteral("PSU");

// "Debug" holds this value when the Debug page is to be shown.
constexpr int32_t DebugModeKey = 52917;

// The calibration keys are "M" and "C" followed by the channel's short name.
const IndexedArray<QString, 1, LoadChannelCount> CalibrationKeyNames = {{
    QStringLiteral("3V3"), QStringLiteral("5V"), QStringLiteral("5Vstb"), QStringLiteral("12V1"),
    QStringLiteral("12V2"), QStringLiteral("12V3"), QStringLiteral("12V4"), QStringLiteral("12V5"),
    QStringLiteral("12V6"), QStringLiteral("12V7"), QStringLiteral("12V8"),
}};

constexpr IndexedArray<TColor, 1, 3> DefaultGUIColor = {{15135487, 15132415, 14942207}};

// Colours 1..13 are the deviation scale, 14..19 the curves and background, 20..28 the noise scale.
constexpr IndexedArray<TColor, 1, 28> DefaultColor = {{
    255, 16747008, 16764672, 13555456, 7586560, 7069440, 65280, 55155, 48788, 55246, 47838, 28143, 16715023,
    16777215, 8388608, 128, 255, 32768, 16711680,
    65280, 55155, 48788, 32896, 32768, 55246, 47838, 28143, 255,
}};

constexpr IndexedArray<uint16_t, 1, LoadChannelCount> DefaultMaxCurrent = {{20, 25, 10, 25, 25, 25, 30, 30, 30, 30, 30}};

// Numbered("Vmin", 3) gives "Vmin3".
QString Numbered(const char* key, int n) { return QLatin1String(key) + QString::number(n); }

QString F3(double x) { return FormatFixed(x, 7, 3); }
QString G15(double x) { return FormatGeneral(x, 15); }

// A value read for a narrow field: one the field cannot hold (GVTimeout=-1, Power=70000) is as
// unusable as text that is no number and reads as the default, never as its low-order bits.
template <typename Field>
Field ReadNarrow(const TIniFile& ini, const QString& section, const QString& key, int32_t fallback)
{
    // The fallback is clamped into the field's range as well, so even a fallback the field cannot
    // hold yields a value it can: for uint16_t, -1 in the file gives the fallback, and a fallback
    // of 70000 gives 65535.
    constexpr int32_t low = std::numeric_limits<Field>::min();
    constexpr int32_t high = std::numeric_limits<Field>::max();
    const int32_t value = ini.ReadInteger(section, key, fallback);
    return static_cast<Field>(value >= low && value <= high ? value : std::clamp(fallback, low, high));
}
uint8_t Read8(const TIniFile& ini, const QString& section, const QString& key, int32_t fallback)
{
    return ReadNarrow<uint8_t>(ini, section, key, fallback);
}
uint16_t Read16(const TIniFile& ini, const QString& section, const QString& key, int32_t fallback)
{
    return ReadNarrow<uint16_t>(ini, section, key, fallback);
}

float ReadSingle(const TIniFile& ini, const QString& section, const QString& key, double fallback)
{
    // A number too large for single precision is as unusable as text that is no number.
    const double value = ini.ReadFloat(section, key, fallback);
    // For example, 1e39 exceeds the single-precision maximum (about 3.4e38) and reads as the
    // fallback.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return static_cast<float>(fallback);
    return static_cast<float>(value);
}

// Colours are read and written as signed 32-bit decimals, the only form StrToInt reads back for
// every 32-bit value.
TColor ReadColor(const TIniFile& ini, const QString& section, const QString& key, TColor fallback)
{
    return static_cast<TColor>(ini.ReadInteger(section, key, static_cast<int32_t>(fallback)));
}

void WriteColor(const TIniFile& ini, const QString& section, const QString& key, TColor value)
{
    ini.WriteInteger(section, key, static_cast<int32_t>(value));
}

void ReadDut(const TIniFile& ini, TDutDescription& record)
{
    // The text fields are cut to DutTextLength characters. Power and the currents must fit
    // 0..65535, or they fall back.
    record.Vendor = ini.ReadString(Psu, QStringLiteral("Vendor"), QString()).left(DutTextLength);
    record.Model = ini.ReadString(Psu, QStringLiteral("Model"), QString()).left(DutTextLength);
    record.Code = ini.ReadString(Psu, QStringLiteral("Code"), QString()).left(DutTextLength);
    record.SN = ini.ReadString(Psu, QStringLiteral("SN"), QString()).left(DutTextLength);
    record.Power = Read16(ini, Psu, QStringLiteral("Power"), 0);
    for (int n = 1; n <= LoadChannelCount; ++n)
        record.MaxCurrent[n] = Read16(ini, Psu, Numbered("MaxCurrent", n), DefaultMaxCurrent[n]);
    record.LimitsProfile = ini.ReadString(Psu, QStringLiteral("LimitsProfile"), QString());
}

void ReadGeneral(const TIniFile& ini, TAppSettings& s)
{
    // Debug mode needs exactly that number. EFC_PFC_Test needs exactly 1, so 2 reads as off.
    s.DebugMode = ini.ReadInteger(General, QStringLiteral("Debug"), 0) == DebugModeKey;
    s.EfcPfcTest = ini.ReadInteger(General, QStringLiteral("EFC_PFC_Test"), 0) == 1;
    const int32_t adc = ini.ReadInteger(General, QStringLiteral("Extended_ADC"), 0);
    // With Extended_ADC=12 only ExtendedAdc is set, with 24 both flags are set, and with any other
    // value neither is.
    s.ExtendedAdc = adc == 12 || adc == 24;
    s.ExtendedAdc24 = adc == 24;
    s.WriteLog = ini.ReadBool(General, QStringLiteral("WriteLog"), false);
    s.LVRatio = ReadSingle(ini, General, QStringLiteral("LVRatio"), 0.8);
    s.GVTimeout = Read16(ini, General, QStringLiteral("GVTimeout"), 100);
    for (int n = 1; n <= 3; ++n)
        s.GUIColor[n] = ReadColor(ini, General, Numbered("GUIColor", n), DefaultGUIColor[n]);
}

void ReadConnection(const TIniFile& ini, TCOMSettings& c)
{
    c.Port = Read8(ini, Connection, QStringLiteral("Port"), 1);
    // Speed is taken as any 32-bit integer. Parity, StopBits and Hanshaking are kept as the text
    // read.
    c.Speed = ini.ReadInteger(Connection, QStringLiteral("Speed"), 115200);
    c.DataBits = Read8(ini, Connection, QStringLiteral("DataBits"), 8);
    c.Parity = ini.ReadString(Connection, QStringLiteral("Parity"), QStringLiteral("none"));
    c.StopBits = ini.ReadString(Connection, QStringLiteral("StopBits"), QStringLiteral("1"));
    c.Hanshaking = ini.ReadString(Connection, QStringLiteral("Hanshaking"), QStringLiteral("none"));
}

void ReadStand(const TIniFile& ini, TCalibrationSet& c)
{
    for (int n = 1; n <= LoadChannelCount; ++n)
        c.MValue[n] = ReadSingle(ini, Stand, u'M' + CalibrationKeyNames[n], 15.916);
    for (int n = 1; n <= LoadChannelCount; ++n)
        c.CValue[n] = ReadSingle(ini, Stand, u'C' + CalibrationKeyNames[n], 5.7);
    for (int n = 1; n <= 4; ++n)
        c.MTValue[n] = ReadSingle(ini, Stand, Numbered("MT", n), 0);
    c.AREF = ReadSingle(ini, Stand, QStringLiteral("AREF"), 3.3);
    c.FADC = ini.ReadInteger(Stand, QStringLiteral("FADC"), 2);
    c.FCPU = ini.ReadInteger(Stand, QStringLiteral("FCPU"), 18432000);
    c.FMCK = ini.ReadInteger(Stand, QStringLiteral("FMCK"), 48000000);
    c.MDAC = Read8(ini, Stand, QStringLiteral("MDAC"), 0);
}

void ReadGraph(const TIniFile& ini, TAppSettings& s)
{
    s.DotShape = Read8(ini, Graph, QStringLiteral("DotShape"), 0);
    s.DotWidth = Read8(ini, Graph, QStringLiteral("DotWidth"), 5);
    s.DotHeight = Read8(ini, Graph, QStringLiteral("DotHeight"), 5);
    for (int n = 1; n <= 28; ++n)
        s.Color[n] = ReadColor(ini, Graph, Numbered("Color", n), DefaultColor[n]);
}

void ReadThresholds(const TIniFile& ini, TAppSettings& s)
{
    for (int n = 1; n <= LoadChannelCount; ++n) {
        TChannelThreshold& t = s.ChannelThresholds[n];
        // The products are taken in double and only then stored as single: 3.135, 3.465, ...
        const double nominal = NominalVoltage[n];
        t.Vmin = ReadSingle(ini, Thresholds, Numbered("Vmin", n), nominal * 0.95);
        t.Vmax = ReadSingle(ini, Thresholds, Numbered("Vmax", n), nominal * 1.05);
        t.Imax = ReadSingle(ini, Thresholds, Numbered("Imax", n), 30);
        // Nmax defaults to 50 for channels 1 to 3 and to 120 for the others, the same split as the
        // ripple limits of the built-in limits profile.
        t.Nmax = Read16(ini, Thresholds, Numbered("Nmax", n), n <= 3 ? 50 : 120);
    }
}

void ReadTransient(const TIniFile& ini, IndexedArray<TTransientParam, 1, LoadChannelCount>& params)
{
    for (int n = 1; n <= LoadChannelCount; ++n) {
        params[n].current = Read8(ini, Transient, Numbered("Current", n), 0);
        params[n].interval = Read16(ini, Transient, Numbered("Interval", n), 0);
        params[n].enabled = ini.ReadBool(Transient, Numbered("Enabled", n), false);
    }
}

void ReadAutoTest(const TIniFile& ini, TAutoTestParams& p)
{
    p.l_max_power = Read16(ini, AutoTest, QStringLiteral("l_max_power"), 200);
    p.h_max_power = Read16(ini, AutoTest, QStringLiteral("h_max_power"), 1200);
    // The sum of the two fields as they now are.
    p.t_max_power = Read16(ini, AutoTest, QStringLiteral("t_max_power"), p.l_max_power + p.h_max_power);
    p.rails_12V = Read16(ini, AutoTest, QStringLiteral("rails_12V"), 2);
    p.psu_type = Read16(ini, AutoTest, QStringLiteral("psu_type"), 0);
    p.steps = Read16(ini, AutoTest, QStringLiteral("steps"), 200);
    p.power_5vstb = Read16(ini, AutoTest, QStringLiteral("power_5vstb"), 50);
}

// The fields of the auto-testing parameters in the order of the front-panel fields and of [ATS].
std::array<uint16_t*, 7> AutoTestFields(TAutoTestParams& p)
{
    // Position i here matches AutoTestKeys[i] and the i-th front-panel text. A field added to one
    // must go into both at the same position.
    return {&p.l_max_power, &p.h_max_power, &p.t_max_power, &p.rails_12V, &p.psu_type, &p.steps, &p.power_5vstb};
}

const std::array<QString, 7> AutoTestKeys = {
    QStringLiteral("l_max_power"), QStringLiteral("h_max_power"), QStringLiteral("t_max_power"),
    QStringLiteral("rails_12V"),   QStringLiteral("psu_type"),    QStringLiteral("steps"),
    QStringLiteral("power_5vstb"),
};

} // namespace

QString SettingsFilePath() { return SettingsIniPath(); }

QString SettingsFileProblem()
{
    // The reason is empty both for a readable file and for an absent one, so only an existing file
    // that is not text gives a message.
    const QString reason = TIniFile(SettingsFilePath()).NotTextReason();
    if (reason.isEmpty())
        return QString();
    return QStringLiteral("The settings file %1 cannot be read: %2. The program runs with the default settings "
                          "and writes nothing into that file; save it as plain text, or remove it, to keep "
                          "settings again.")
        .arg(SettingsFilePath(), reason);
}

void ReadDutDescription(TDutDescription& record, const QString& path) { ReadDut(TIniFile(path), record); }

void WriteDutDescription(const TDutDescription& record, const QString& path)
{
    // Each write rewrites the file. A refused write throws EIniWriteError at that key, and the
    // keys before it stay written.
    const TIniFile ini(path);
    ini.WriteString(Psu, QStringLiteral("Vendor"), record.Vendor);
    ini.WriteString(Psu, QStringLiteral("Model"), record.Model);
    ini.WriteString(Psu, QStringLiteral("Code"), record.Code);
    ini.WriteString(Psu, QStringLiteral("SN"), record.SN);
    ini.WriteInteger(Psu, QStringLiteral("Power"), record.Power);
    for (int n = 1; n <= LoadChannelCount; ++n)
        ini.WriteInteger(Psu, Numbered("MaxCurrent", n), record.MaxCurrent[n]);
    // Written only when a profile is named, so files of other stands keep their sixteen keys.
    if (!record.LimitsProfile.isEmpty() || !ini.ReadString(Psu, QStringLiteral("LimitsProfile"), QString()).isEmpty())
        ini.WriteString(Psu, QStringLiteral("LimitsProfile"), record.LimitsProfile);
}

namespace {

const QString StationSection = QStringLiteral("Station");
const QString ResultsSection = QStringLiteral("Results");
constexpr int DefaultServerPort = 5432;

void ReadStation(const TIniFile& ini, TAppSettings& s)
{
    s.Station = ini.ReadString(StationSection, QStringLiteral("Station"), QString());
    s.Operator = ini.ReadString(StationSection, QStringLiteral("Operator"), QString());
    s.ArchiveFolder = ini.ReadString(StationSection, QStringLiteral("ArchiveFolder"), QString());
    TResultsSettings& r = s.Results;
    // Trimmed and lowercased, so " PostgreSQL " selects postgresql. Any other value, an absent one
    // included, gives sqlite.
    const QString driver = ini.ReadString(ResultsSection, QStringLiteral("Driver"), QString()).trimmed().toLower();
    r.Driver = driver == QLatin1String("postgresql") ? driver : QStringLiteral("sqlite");
    r.Host = ini.ReadString(ResultsSection, QStringLiteral("Host"), QString());
    const int port = ini.ReadInteger(ResultsSection, QStringLiteral("Port"), DefaultServerPort);
    // A port outside 1..65535, or one that is no number, gives 5432.
    r.Port = port >= 1 && port <= 65535 ? port : DefaultServerPort;
    r.Database = ini.ReadString(ResultsSection, QStringLiteral("Database"), QString());
    r.User = ini.ReadString(ResultsSection, QStringLiteral("User"), QString());
}

// [Station] and [Results] only once something in them has been set: a bench's settings.ini
// stays as it was.
void WriteStation(const TIniFile& ini, const TAppSettings& s)
{
    const auto write = [&ini](const QString& section, const QString& key, const QString& value, const QString& unset) {
        // A key is written when the value differs from its unset form, or when the file already
        // holds a non-empty value for it, so clearing a stored value overwrites it. Port is
        // compared as text, so 5432 is left out unless the file already has a port.
        if (value != unset || !ini.ReadString(section, key, QString()).isEmpty())
            ini.WriteString(section, key, value);
    };
    write(StationSection, QStringLiteral("Station"), s.Station, QString());
    write(StationSection, QStringLiteral("Operator"), s.Operator, QString());
    write(StationSection, QStringLiteral("ArchiveFolder"), s.ArchiveFolder, QString());
    const TResultsSettings& r = s.Results;
    write(ResultsSection, QStringLiteral("Driver"), r.Driver, QStringLiteral("sqlite"));
    write(ResultsSection, QStringLiteral("Host"), r.Host, QString());
    write(ResultsSection, QStringLiteral("Port"), QString::number(r.Port), QString::number(DefaultServerPort));
    write(ResultsSection, QStringLiteral("Database"), r.Database, QString());
    write(ResultsSection, QStringLiteral("User"), r.User, QString());
}

} // namespace

void WriteStationSettings()
{
    const TIniFile ini(SettingsFilePath());
    WriteStation(ini, AppSettings);
}

void ReadSettingsFile() { ReadSettingsFile(SettingsFilePath()); }

void ReadSettingsFile(const QString& path)
{
    // The DUT description goes through its own TIniFile. [TR] and [ATS] are not read here;
    // ReadTransientParams and ReadAutoTestSection do that.
    ReadDutDescription(AppSettings.DutDescription, path);
    const TIniFile ini(path);
    ReadGeneral(ini, AppSettings);
    ReadConnection(ini, AppSettings.COMSettings);
    ReadStand(ini, AppSettings.CalibrationSet);
    ReadGraph(ini, AppSettings);
    ReadThresholds(ini, AppSettings);
    ReadStation(ini, AppSettings);
}

void WriteSettingsFile()
{
    const QString path = SettingsFilePath();
    // Debug, EFC_PFC_Test and Extended_ADC are read but not written here, so whatever the file
    // holds for them stays. [TR] and [ATS] are written only by their own calls.
    WriteDutDescription(AppSettings.DutDescription, path);
    const TIniFile ini(path);
    const TAppSettings& s = AppSettings;

    WriteStation(ini, s);

    ini.WriteBool(General, QStringLiteral("WriteLog"), s.WriteLog);
    ini.WriteString(General, QStringLiteral("LVRatio"), F3(s.LVRatio));
    ini.WriteInteger(General, QStringLiteral("GVTimeout"), s.GVTimeout);
    for (int n = 1; n <= 3; ++n)
        WriteColor(ini, General, Numbered("GUIColor", n), s.GUIColor[n]);

    const TCOMSettings& com = s.COMSettings;
    ini.WriteInteger(Connection, QStringLiteral("Port"), com.Port);
    ini.WriteInteger(Connection, QStringLiteral("Speed"), com.Speed);
    ini.WriteInteger(Connection, QStringLiteral("DataBits"), com.DataBits);
    ini.WriteString(Connection, QStringLiteral("Parity"), com.Parity);
    ini.WriteString(Connection, QStringLiteral("StopBits"), com.StopBits);
    ini.WriteString(Connection, QStringLiteral("Hanshaking"), com.Hanshaking);

    const TCalibrationSet& cal = s.CalibrationSet;
    for (int n = 1; n <= LoadChannelCount; ++n)
        ini.WriteString(Stand, u'M' + CalibrationKeyNames[n], F3(cal.MValue[n]));
    for (int n = 1; n <= LoadChannelCount; ++n)
        ini.WriteString(Stand, u'C' + CalibrationKeyNames[n], F3(cal.CValue[n]));
    for (int n = 1; n <= 4; ++n)
        ini.WriteString(Stand, Numbered("MT", n), F3(cal.MTValue[n]));
    ini.WriteString(Stand, QStringLiteral("AREF"), F3(cal.AREF));
    ini.WriteInteger(Stand, QStringLiteral("FADC"), cal.FADC);
    ini.WriteInteger(Stand, QStringLiteral("FCPU"), cal.FCPU);
    ini.WriteInteger(Stand, QStringLiteral("FMCK"), cal.FMCK);
    ini.WriteInteger(Stand, QStringLiteral("MDAC"), cal.MDAC);

    ini.WriteInteger(Graph, QStringLiteral("DotShape"), s.DotShape);
    ini.WriteInteger(Graph, QStringLiteral("DotWidth"), s.DotWidth);
    ini.WriteInteger(Graph, QStringLiteral("DotHeight"), s.DotHeight);
    for (int n = 1; n <= 28; ++n)
        WriteColor(ini, Graph, Numbered("Color", n), s.Color[n]);

    for (int n = 1; n <= LoadChannelCount; ++n) {
        const TChannelThreshold& t = s.ChannelThresholds[n];
        ini.WriteString(Thresholds, Numbered("Vmin", n), G15(t.Vmin));
        ini.WriteString(Thresholds, Numbered("Vmax", n), G15(t.Vmax));
        ini.WriteString(Thresholds, Numbered("Imax", n), G15(t.Imax));
        ini.WriteString(Thresholds, Numbered("Nmax", n), G15(t.Nmax));
    }
}

void ReadTransientParams() { ReadTransient(TIniFile(SettingsFilePath()), AppSettings.TransientParams); }

void WriteTransientParams()
{
    const TIniFile ini(SettingsFilePath());
    // Each of the 33 keys is a separate rewrite of the file. A refused one stops the loop with the
    // earlier keys already written.
    for (int n = 1; n <= LoadChannelCount; ++n) {
        const TTransientParam& p = AppSettings.TransientParams[n];
        ini.WriteInteger(Transient, Numbered("Current", n), p.current);
        ini.WriteInteger(Transient, Numbered("Interval", n), p.interval);
        ini.WriteBool(Transient, Numbered("Enabled", n), p.enabled);
    }
}

void ReadAutoTestSection() { ReadAutoTestSection(SettingsFilePath()); }

void ReadAutoTestSection(const QString& path) { ReadAutoTest(TIniFile(path), AppSettings.AutoTestParams); }

void WriteAutoTestSection()
{
    const TIniFile ini(SettingsFilePath());
    const auto fields = AutoTestFields(AppSettings.AutoTestParams);
    for (size_t i = 0; i < fields.size(); ++i)
        ini.WriteInteger(AutoTest, AutoTestKeys[i], *fields[i]);
}

void TakeAutoTestTexts(const std::array<QString, 7>& texts)
{
    const auto fields = AutoTestFields(AppSettings.AutoTestParams);
    // The texts come in AutoTestFields order. An empty text leaves its field unchanged.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!texts[i].isEmpty())
            *fields[i] = static_cast<uint16_t>(StrToInt(texts[i]));
}

TAppSettings DefaultAppSettings()
{
    // A file without a name reads every key as its default.
    const TIniFile none{QString()};
    // Fields that no reader sets keep the values TAppSettings starts with.
    TAppSettings s;
    ReadDut(none, s.DutDescription);
    ReadGeneral(none, s);
    ReadConnection(none, s.COMSettings);
    ReadStand(none, s.CalibrationSet);
    ReadGraph(none, s);
    ReadThresholds(none, s);
    ReadTransient(none, s.TransientParams);
    ReadAutoTest(none, s.AutoTestParams);
    return s;
}
