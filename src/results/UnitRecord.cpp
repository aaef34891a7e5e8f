/*
 * Converts a unit record to and from the JSON object the results queue carries, with times as
 * fixed-format UTC text. Writing turns every optional number into a JSON number or null and every
 * time into text. Reading requires uid, serial, verdict, a start time that parses, and each item's
 * name and verdict, and throws EResultsError at the first one missing; the other fields fall back
 * to empty strings. Both directions go through RecordTimeText and RecordTimeFromText, so a time
 * survives the trip to the millisecond.
 */
#include "results/UnitRecord.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTimeZone>
#include <QUuid>

// WithoutBraces gives the plain hyphenated form, without the surrounding braces.
QString NewRecordUid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString RecordTimeText(const QDateTime& moment)
{
    // An invalid time is written as an empty string, which reads back as an invalid time: rejected
    // for "started", kept for "ended".
    if (!moment.isValid())
        return QString();
    // Converting first makes the written clock fields UTC, which the trailing Z and
    // RecordTimeFromText both rely on.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime RecordTimeFromText(const QString& text)
{
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    // The parsed fields are declared UTC, not converted, because the text was written from a UTC
    // time.
    moment.setTimeZone(QTimeZone::utc());
    return moment;
}

namespace {
QJsonValue OptionalNumber(const std::optional<double>& value)
{
    // A missing optional is written as JSON null rather than left out, so every item carries all
    // six keys.
    return value ? QJsonValue(*value) : QJsonValue();
}

std::optional<double> NumberOrNone(const QJsonValue& value)
{
    // Null and absent keys both read as none; any other non-number, such as the string "12.1",
    // throws rather than reading as 0.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        throw EResultsError(QStringLiteral("A limit or value of the record is not a number."));
    return value.toDouble();
}

QString RequiredText(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // A key that is not a string and an empty string both count as missing.
    if (!value.isString() || value.toString().isEmpty())
        throw EResultsError(QStringLiteral("The record has no %1.").arg(QLatin1String(key)));
    return value.toString();
}
} // namespace

QJsonObject RecordToJson(const TUnitRecord& record)
{
    QJsonArray items;
    for (const TRecordItem& item : record.Items)
        items.append(QJsonObject{{"item", item.Item},
                                 {"rail", item.Rail},
                                 {"value", OptionalNumber(item.Value)},
                                 {"lower", OptionalNumber(item.Lower)},
                                 {"upper", OptionalNumber(item.Upper)},
                                 {"verdict", item.Verdict}});
    return QJsonObject{{"uid", record.Uid},
                       {"serial", record.Serial},
                       {"model", record.Model},
                       {"vendor", record.Vendor},
                       {"station", record.Station},
                       {"operator", record.Operator},
                       {"plan", record.Plan},
                       {"limits_profile", record.LimitsProfile},
                       {"started", RecordTimeText(record.Started)},
                       {"ended", RecordTimeText(record.Ended)},
                       {"verdict", record.Verdict},
                       {"data_file", record.DataFile},
                       {"record_file", record.RecordFile},
                       {"report_file", record.ReportFile},
                       {"judgement_file", record.JudgementFile},
                       {"items", items}};
}

TUnitRecord RecordFromJson(const QJsonObject& json)
{
    TUnitRecord record;
    // The three required fields are read first, so a record missing several of them is reported by
    // the first: uid, then serial, then verdict.
    record.Uid = RequiredText(json, "uid");
    record.Serial = RequiredText(json, "serial");
    record.Verdict = RequiredText(json, "verdict");
    record.Model = json.value("model").toString();
    record.Vendor = json.value("vendor").toString();
    record.Station = json.value("station").toString();
    record.Operator = json.value("operator").toString();
    record.Plan = json.value("plan").toString();
    record.LimitsProfile = json.value("limits_profile").toString();
    record.Started = RecordTimeFromText(json.value("started").toString());
    record.Ended = RecordTimeFromText(json.value("ended").toString());
    // Only the start time is checked; an end time that does not parse stays invalid in the record.
    if (!record.Started.isValid())
        throw EResultsError(QStringLiteral("The record has no valid start time."));
    record.DataFile = json.value("data_file").toString();
    record.RecordFile = json.value("record_file").toString();
    record.ReportFile = json.value("report_file").toString();
    record.JudgementFile = json.value("judgement_file").toString();
    // A missing or non-array "items" gives a record with no items; an element that is not an
    // object reads as an empty object and throws on its "item".
    for (const QJsonValue& value : json.value("items").toArray()) {
        const QJsonObject item = value.toObject();
        record.Items.push_back({RequiredText(item, "item"), item.value("rail").toString(),
                                NumberOrNone(item.value("value")), NumberOrNone(item.value("lower")),
                                NumberOrNone(item.value("upper")), RequiredText(item, "verdict")});
    }
    return record;
}
