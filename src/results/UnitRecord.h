#pragma once
// One tested unit as the results database keeps it: who and what was tested, where and when,
// the overall verdict, the files archived for it, and one row per judged item. The same record
// travels as JSON through the station's local queue while a shared server is away.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

#include "core/Errors.h"

// A record that cannot be read, or a database that refused or could not be reached.
class EResultsError : public Exception {
public:
    using Exception::Exception;
};

// One judged item: a limit check on one rail or one quantity of the unit.
struct TRecordItem {
    QString Item;                  // e.g. "deviation", "ripple", "pwrok", "efficiency_50"
    QString Rail;                  // e.g. "+12V1"; empty for an item of the whole unit
    std::optional<double> Value;   // none: not measured
    std::optional<double> Lower;   // none: no lower limit
    std::optional<double> Upper;   // none: no upper limit
    QString Verdict;               // "PASS", "FAIL", "NOT_MEASURED", "NOT_PRESENT", ...
};

struct TUnitRecord {
    QString Uid;        // made once per tested unit; a record sent twice is stored once
    QString Serial;
    QString Model;
    QString Vendor;
    QString Station;
    QString Operator;
    QString Plan;
    QString LimitsProfile;
    QDateTime Started;  // UTC
    QDateTime Ended;    // UTC
    QString Verdict;    // "PASS", "FAIL", "ERROR" (could not be judged) or "ABORTED" (stopped)
    QString DataFile;   // the archived result file, its companion record, report and judgement
    QString RecordFile;
    QString ReportFile;
    QString JudgementFile;
    std::vector<TRecordItem> Items;
};

// A new unique id for a record.
QString NewRecordUid();

// Times are kept as UTC text that sorts as it reads: "2026-12-13T09:05:02.125Z".
QString RecordTimeText(const QDateTime& moment);
QDateTime RecordTimeFromText(const QString& text);

QJsonObject RecordToJson(const TUnitRecord& record);
// Throws EResultsError naming what is missing or malformed.
TUnitRecord RecordFromJson(const QJsonObject& json);
