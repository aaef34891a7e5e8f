/*
 * Converts the companion record of a result file to JSON and back, saves and reads it beside the
 * result file, and keeps the in-memory record (ResultRecord with its two flags) up to date as runs
 * start and end. Each Record* call first runs BecomeSession, so a run started after loading a file
 * turns the results back into the session's. CurrentResultRecord builds what a save writes: the
 * loaded record untouched, or the session's runs merged with LiveSessionFacts. Parsing reads
 * leniently: a wrong-typed or missing value becomes unknown, and only a non-object or a wrong
 * "format" rejects the text.
 */
#include "autotests/CompanionRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

#include "core/AppSettings.h"
#include "config/AutoTestFields.h"
#include "core/Conversions.h"
#include "core/ProgramState.h"

namespace {

// Indexed by int(TRunKind), so the order must follow the enum: index 2 is both "efficiency" and
// TRunKind::Efficiency.
const char* const RunKeys[RunKindCount] = {"crossload", "noise", "efficiency", "standby"};
const QString FormatName = QStringLiteral("tarvik-companion-record");
constexpr int FormatVersion = 1;

// An invalid time is written as JSON null; a valid one as UTC ISO text with milliseconds, which
// ReadTime parses back.
QJsonValue Time(const QDateTime& t)
{
    return t.isValid() ? QJsonValue(t.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}
template <typename T>
QJsonValue Optional(const std::optional<T>& v)
{
    // An empty optional becomes null, so every key is written even when its value is unknown.
    return v ? QJsonValue(*v) : QJsonValue();
}
// A non-string or unparseable value reads as an invalid time, meaning unknown; a parsed time is
// brought to UTC.
QDateTime ReadTime(const QJsonValue& v)
{
    if (!v.isString())
        return {};
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}
// Only a JSON number counts: the string "230" reads as unknown, and so does a non-finite value.
std::optional<double> ReadNumber(const QJsonValue& v)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}
// A whole number within ±1e9, so the cast to int cannot overflow; 12.5 or 2e9 read as unknown.
std::optional<int> ReadInt(const QJsonValue& v)
{
    const std::optional<double> x = ReadNumber(v);
    if (!x || *x != std::floor(*x) || std::fabs(*x) > 1e9)
        return std::nullopt;
    return static_cast<int>(*x);
}

} // namespace

QByteArray CompanionJson(const TCompanionRecord& r)
{
    QJsonObject runs;
    for (int i = 0; i < RunKindCount; ++i) {
        // Empty Fields are written as null, which the parser reads back as empty.
        QJsonObject run{{"start", Time(r.Runs[i].Start)}, {"end", Time(r.Runs[i].End)},
                        {"fields", r.Runs[i].Fields.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(r.Runs[i].Fields))}};
        // Only the efficiency run carries its step count and total power.
        if (i == int(TRunKind::Efficiency)) {
            run.insert("steps", Optional(r.EfficiencySteps));
            run.insert("total_power_w", Optional(r.EfficiencyTotalPower));
        }
        runs.insert(QLatin1String(RunKeys[i]), run);
    }
    QJsonValue stand;
    // Without a stand report the "stand" key is null, and parsing leaves Stand empty.
    if (r.Stand)
        stand = QJsonObject{{"manufacturer", r.Stand->Manufacturer}, {"board_id", r.Stand->BoardId},
                            {"firmware", r.Stand->Firmware},         {"calibrated", r.Stand->Calibrated},
                            {"model_id", r.Stand->ModelId}};
    const QJsonObject root{
        {"format", FormatName},
        {"version", FormatVersion},
        {"serial_number", r.SerialNumber},
        {"model", r.Model},
        {"limits_profile", r.LimitsProfile},
        {"station", r.Station},
        {"operator", r.Operator},
        {"program_version", r.ProgramVersion},
        {"runs", runs},
        {"mains_voltage_v", Optional(r.MainsVoltage)},
        {"pwr_ok_on_ms", Optional(r.PwrOkOnMs)},
        {"pwr_ok_off_ms", Optional(r.PwrOkOffMs)},
        {"minus12_voltage_v", Optional(r.Minus12Voltage)},
        {"stand", stand},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TCompanionRecord> ParseCompanionJson(const QByteArray& text, QString* error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    // Stores the reason only when the caller passed an error pointer.
    const auto fail = [&](const QString& why) -> std::optional<TCompanionRecord> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (parse.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset));
    // The format name is the only check that rejects a parsed object; "version" is not read back.
    if (!doc.isObject() || doc.object().value("format").toString() != FormatName)
        return fail(QStringLiteral("not a companion record"));
    const QJsonObject o = doc.object();
    TCompanionRecord r;
    // A missing or non-string value reads as an empty string.
    r.SerialNumber = o.value("serial_number").toString();
    r.Model = o.value("model").toString();
    r.LimitsProfile = o.value("limits_profile").toString();
    r.Station = o.value("station").toString();
    r.Operator = o.value("operator").toString();
    r.ProgramVersion = o.value("program_version").toString();
    const QJsonObject runs = o.value("runs").toObject();
    for (int i = 0; i < RunKindCount; ++i) {
        const QJsonObject run = runs.value(QLatin1String(RunKeys[i])).toObject();
        r.Runs[i].Start = ReadTime(run.value("start"));
        r.Runs[i].End = ReadTime(run.value("end"));
        const QJsonArray fields = run.value("fields").toArray();
        // Fields are taken only as exactly seven entries; any other count leaves them empty
        // (unknown), and a non-string entry becomes an empty string.
        if (fields.size() == 7)
            for (const QJsonValue& field : fields)
                r.Runs[i].Fields << field.toString();
        if (i == int(TRunKind::Efficiency)) {
            r.EfficiencySteps = ReadInt(run.value("steps"));
            // A step count of zero or less is unknown, the same rule RecordEfficiencyRun applies.
            if (r.EfficiencySteps && *r.EfficiencySteps <= 0)
                r.EfficiencySteps.reset();
            r.EfficiencyTotalPower = ReadNumber(run.value("total_power_w"));
        }
    }
    r.MainsVoltage = ReadNumber(o.value("mains_voltage_v"));
    r.PwrOkOnMs = ReadInt(o.value("pwr_ok_on_ms"));
    r.PwrOkOffMs = ReadInt(o.value("pwr_ok_off_ms"));
    r.Minus12Voltage = ReadNumber(o.value("minus12_voltage_v"));
    if (o.value("stand").isObject()) {
        const QJsonObject s = o.value("stand").toObject();
        r.Stand = TStandReport{s.value("manufacturer").toString(), s.value("board_id").toString(),
                               s.value("firmware").toString(), s.value("calibrated").toString(),
                               s.value("model_id").toString()};
    }
    return r;
}

// The ".dat" match ignores case: "run.DAT" gives "run.json", while "run.bin" gives "run.bin.json".
QString CompanionPath(const QString& resultFile)
{
    if (resultFile.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
        return resultFile.left(resultFile.size() - 4) + QStringLiteral(".json");
    return resultFile + QStringLiteral(".json");
}

bool WriteCompanionRecord(const QString& path, const TCompanionRecord& record, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = CompanionJson(record);
    // Unbuffered, so a failed write is not left to commit's flush, whose failure is not reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

TCompanionReadResult ReadCompanionRecord(const QString& path)
{
    TCompanionReadResult result;
    QFile file(path);
    // Checking existence before opening separates a file that is absent (Missing) from one that
    // cannot be opened (Unreadable).
    if (!file.exists()) {
        result.Outcome = TCompanionRead::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.Outcome = TCompanionRead::Unreadable;
        result.Reason = file.errorString();
        return result;
    }
    // A record is a few hundred bytes; anything far larger is not one.
    const QByteArray text = file.read(1 << 20);
    QString why;
    const std::optional<TCompanionRecord> record = ParseCompanionJson(text, &why);
    if (!record) {
        result.Outcome = TCompanionRead::Unreadable;
        result.Reason = why;
        return result;
    }
    result.Outcome = TCompanionRead::Read;
    result.Record = *record;
    return result;
}

void ResetResultRecord()
{
    // All three pieces of shared state are cleared together, so no flag is left describing a
    // record that is gone.
    ResultRecord = TCompanionRecord();
    ResultRecordFromFile = false;
    ResultRecordRead = false;
}

namespace {
// A run started after a file was loaded makes the results in memory the session's again; the
// runs the file recorded stay as they were.
void BecomeSession()
{
    if (!ResultRecordFromFile)
        return;
    // Only the runs and the efficiency values survive; the loaded file's identity, live readings,
    // stand report and program version are dropped, and CurrentResultRecord later fills them from
    // the live session.
    const TCompanionRecord loaded = ResultRecord;
    ResultRecord = TCompanionRecord();
    for (int i = 0; i < RunKindCount; ++i)
        ResultRecord.Runs[i] = loaded.Runs[i];
    ResultRecord.EfficiencySteps = loaded.EfficiencySteps;
    ResultRecord.EfficiencyTotalPower = loaded.EfficiencyTotalPower;
    ResultRecordFromFile = false;
    ResultRecordRead = false;
}
} // namespace

void RecordRunStarted(TRunKind run)
{
    BecomeSession();
    // The seven fields are captured at start, and End is reset to invalid until RecordRunEnded
    // marks it.
    const std::array<QString, 7> fields = AutoTestFieldTexts();
    ResultRecord.Runs[int(run)] = {QDateTime::currentDateTimeUtc(), QDateTime(), QStringList(fields.begin(), fields.end())};
}

void RecordRunEnded(TRunKind run)
{
    BecomeSession();
    ResultRecord.Runs[int(run)].End = QDateTime::currentDateTimeUtc();
}

void RecordEfficiencyRun(std::optional<int> steps, std::optional<double> totalPower)
{
    BecomeSession();
    // A step count of zero or less is stored as unknown.
    ResultRecord.EfficiencySteps = steps && *steps > 0 ? steps : std::nullopt;
    ResultRecord.EfficiencyTotalPower = totalPower;
}

TSessionFacts LiveSessionFacts()
{
    TSessionFacts facts;
    const TDutDescription& dut = AppSettings.DutDescription;
    facts.SerialNumber = dut.SN;
    facts.Model = dut.Model;
    facts.LimitsProfile = dut.LimitsProfile;
    facts.Station = AppSettings.Station;
    facts.Operator = AppSettings.Operator;
    const TChannelReadings& r = ChannelReadings;
    double volts = 0;
    // An empty, unparseable or non-finite AC voltage text leaves the mains voltage unknown.
    if (!r.AcVoltageText.isEmpty() && TryStrToFloat(r.AcVoltageText, volts) && std::isfinite(volts))
        facts.MainsVoltage = volts;
    if (r.PwrOkOnReported)
        facts.PwrOkOnMs = r.PwrOkOnTime;
    if (r.PwrOkOffReported)
        facts.PwrOkOffMs = r.PwrOkOffTime;
    if (r.Minus12Reported && std::isfinite(r.VoltageMinus12))
        facts.Minus12Voltage = -std::round(std::fabs(double(r.VoltageMinus12)) * 1000) / 1000;  // as sent, not float noise
    // Needs the stand identified and at least five report entries; the first five fill the report
    // in order, and any further ones are ignored.
    if (StandIdentified && r.HardwareReport.size() >= 5)
        facts.Stand = TStandReport{r.HardwareReport[0], r.HardwareReport[1], r.HardwareReport[2],
                                   r.HardwareReport[3], r.HardwareReport[4]};
    return facts;
}

TCompanionRecord CurrentResultRecord()
{
    // A loaded file's record is returned exactly as read, with no live values mixed in.
    if (ResultRecordFromFile)
        return ResultRecord;
    TCompanionRecord record = ResultRecord;
    const TSessionFacts facts = LiveSessionFacts();
    record.SerialNumber = facts.SerialNumber;
    record.Model = facts.Model;
    record.LimitsProfile = facts.LimitsProfile;
    record.Station = facts.Station;
    record.Operator = facts.Operator;
    // VersionString is used when it is set; otherwise ProgramVersionString() supplies the version.
    record.ProgramVersion = VersionString.isEmpty() ? ProgramVersionString() : VersionString;
    record.MainsVoltage = facts.MainsVoltage;
    record.PwrOkOnMs = facts.PwrOkOnMs;
    record.PwrOkOffMs = facts.PwrOkOffMs;
    record.Minus12Voltage = facts.Minus12Voltage;
    record.Stand = facts.Stand;
    return record;
}
