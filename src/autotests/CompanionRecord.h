#pragma once
// The companion record of a result file: what the 1,323,754-byte layout cannot hold, kept as
// NAME.json beside NAME.dat (the serial number and model, the limits profile, station and
// operator, the start and end of each run, the efficiency run's step count and total power,
// the mains voltage, PWR_OK times and -12V reading measured during the session, the stand's
// hardware report, the program version). Every value may be unknown: a result file without
// its record still loads, and what the record would say is then unknown, never taken from the
// stand that happens to be connected.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

enum class TRunKind { CrossLoad, Noise, Efficiency, Standby };
constexpr int RunKindCount = 4;

struct TRunTimes {
    QDateTime Start;  // invalid = unknown (the run was not seen to start)
    QDateTime End;    // invalid = the run was not seen to end
    // The seven auto-testing fields (ATEdit1..ATEdit7) as they stood when the run started: the
    // scales of its graphs. Empty = unknown.
    QStringList Fields;
};

struct TStandReport {
    QString Manufacturer, BoardId, Firmware, Calibrated, ModelId;
};

struct TCompanionRecord {
    QString SerialNumber;
    QString Model;
    QString LimitsProfile;  // empty = unknown
    QString Station;
    QString Operator;
    QString ProgramVersion;
    TRunTimes Runs[RunKindCount];
    std::optional<int> EfficiencySteps;         // "Steps:" of the efficiency run's start frame
    std::optional<double> EfficiencyTotalPower; // W, "Total max. power, W:" of that frame
    std::optional<double> MainsVoltage;         // V AC, as the stand last measured it
    std::optional<int> PwrOkOnMs;
    std::optional<int> PwrOkOffMs;
    std::optional<double> Minus12Voltage;       // V, the live -12V reading (negative)
    std::optional<TStandReport> Stand;
};

// The JSON text of a record (UTF-8, keys in a fixed order) and back. Parsing fails on text
// that is not a JSON object of this kind; unknown keys are ignored, values of the wrong type
// read as unknown.
QByteArray CompanionJson(const TCompanionRecord& record);
std::optional<TCompanionRecord> ParseCompanionJson(const QByteArray& text, QString* error = nullptr);

// NAME.dat -> NAME.json; a name without ".dat" at its end gets ".json" appended.
QString CompanionPath(const QString& resultFile);

// Writes the record atomically (a temporary file renamed over the target when complete).
bool WriteCompanionRecord(const QString& path, const TCompanionRecord& record, QString* error = nullptr);

enum class TCompanionRead { Read, Missing, Unreadable };
struct TCompanionReadResult {
    TCompanionRead Outcome = TCompanionRead::Missing;
    TCompanionRecord Record;  // empty (all unknown) unless read
    QString Reason;
};
TCompanionReadResult ReadCompanionRecord(const QString& path);

// The record of the results in memory. A run acknowledged by the stand marks its start and
// end here; loading a result file replaces it with the file's record.
inline TCompanionRecord ResultRecord;
// True while the results in memory came from a loaded file: no live value belongs to them.
inline bool ResultRecordFromFile = false;
// True when that file had a record beside it; without one, everything it would say is unknown.
inline bool ResultRecordRead = false;

// Forgets every run and the loaded file (start-up, "Clear graphs").
void ResetResultRecord();
void RecordRunStarted(TRunKind run);
void RecordRunEnded(TRunKind run);
// The efficiency run's own step count and total power, taken when the stand acknowledges it.
void RecordEfficiencyRun(std::optional<int> steps, std::optional<double> totalPower);

// Hooks the record reads the live session through, set by the program: the DUT, station,
// operator and profile in use, and the live values the stand reported. Each may be empty.
struct TSessionFacts {
    QString SerialNumber, Model, LimitsProfile, Station, Operator;
    std::optional<double> MainsVoltage;
    std::optional<int> PwrOkOnMs, PwrOkOffMs;
    std::optional<double> Minus12Voltage;
    std::optional<TStandReport> Stand;
};
TSessionFacts LiveSessionFacts();

// The record of the results in memory as it would be saved now: the loaded file's record as it
// was read, or the session's runs with the live facts of this session.
TCompanionRecord CurrentResultRecord();
