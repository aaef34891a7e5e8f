/*
 * Serializes a judgement as indented JSON. Each phase becomes an object holding its measurements
 * keyed by item name. Errors and aborted runs become outcome details, and the metadata combines
 * the DUT description with the companion record, whose non-empty serial and model take precedence.
 * The overall start and end are the earliest phase start and the latest phase end. Absent or
 * non-finite numbers and invalid times become JSON null.
 */
#include "report/JudgementJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/Conversions.h"

namespace {

// Values keep three decimals: enough for every verdict, and the same text on every machine.
QJsonValue Number(const std::optional<double>& x)
{
    if (!x || !std::isfinite(*x))
        return QJsonValue();
    // Rounds half away from zero at the third decimal: 1.23456 becomes 1.235.
    return std::round(*x * 1000) / 1000;
}

// Milliseconds since the epoch, or null for an invalid time.
QJsonValue Millis(const QDateTime& t) { return t.isValid() ? QJsonValue(qint64(t.toMSecsSinceEpoch())) : QJsonValue(); }

// Up to ten significant digits, so 3.3 stays "3.3" rather than its binary expansion.
QString Limit(double x) { return QString::number(x, 'g', 10); }

QJsonArray Validators(const TJudgedItem& item)
{
    QJsonArray validators;
    // At most one validator: a range when both limits are set, e.g. "11.4 <= x <= 12.6", a
    // one-sided bound when only one is, and an empty array for an item without limits.
    if (item.Low && item.High)
        validators.append(QStringLiteral("%1 <= x <= %2").arg(Limit(*item.Low), Limit(*item.High)));
    else if (item.Low)
        validators.append(QStringLiteral("x >= %1").arg(Limit(*item.Low)));
    else if (item.High)
        validators.append(QStringLiteral("x <= %1").arg(Limit(*item.High)));
    return validators;
}

// OpenHTF's measurement outcomes: PASS, FAIL, or UNSET for a value never set.
QString MeasurementOutcome(const TJudgedItem& item)
{
    // Every verdict other than Pass and Fail, not-present included, gives UNSET.
    switch (item.Verdict) {
    case TVerdict::Pass: return QStringLiteral("PASS");
    case TVerdict::Fail: return QStringLiteral("FAIL");
    default: break;
    }
    return QStringLiteral("UNSET");
}

} // namespace

QByteArray JudgementJson(const TJudgement& j)
{
    QDateTime start, end;
    QJsonArray phases;
    for (const TJudgedPhase& phase : j.Phases) {
        // Phases without valid times are skipped; when no phase has one, the top-level times are
        // null.
        if (phase.Start.isValid() && (!start.isValid() || phase.Start < start))
            start = phase.Start;
        if (phase.End.isValid() && (!end.isValid() || phase.End > end))
            end = phase.End;
        QJsonObject measurements;
        for (const TJudgedItem& item : phase.Items) {
            QJsonObject m{
                {"name", item.Name},
                {"outcome", MeasurementOutcome(item)},
                {"verdict", VerdictText(item.Verdict)},
                {"measured_value", item.TextValue.isEmpty() ? Number(item.Value) : QJsonValue(item.TextValue)},
                {"units", item.Units},
                {"validators", Validators(item)},
                {"low", Number(item.Low)},
                {"high", Number(item.High)},
                {"source", SourceText(item.Source)},
                {"note", item.Note},
            };
            // Measurements are keyed by name, so of two items with the same name in a phase only
            // the last is kept.
            measurements.insert(item.Name, m);
        }
        phases.append(QJsonObject{
            {"name", phase.Name},
            {"title", phase.Title},
            {"outcome", PhaseOutcomeText(phase.Outcome)},
            {"required", phase.Required},
            {"measured", phase.Measured},
            {"start_time_millis", Millis(phase.Start)},
            {"end_time_millis", Millis(phase.End)},
            {"measurements", measurements},
        });
    }
    QJsonArray details;
    for (const QString& error : j.Errors)
        details.append(QJsonObject{{"code", "ERROR"}, {"description", error}});
    for (const QString& run : j.Aborted)
        details.append(QJsonObject{{"code", "ABORTED"}, {"description", run + QStringLiteral(" run was not seen to end")}});

    const bool record = j.Record.has_value();
    // Without a record a default-constructed one supplies the operator, station and version, so
    // those keys are still present.
    const TCompanionRecord none;
    const TCompanionRecord& r = record ? *j.Record : none;
    // The record's serial and model win only when non-empty; otherwise the DUT description's are
    // used.
    const QString serial = record && !r.SerialNumber.isEmpty() ? r.SerialNumber : j.Dut.SN;
    const QString model = record && !r.Model.isEmpty() ? r.Model : j.Dut.Model;
    QJsonObject metadata{
        {"vendor", j.Dut.Vendor},
        {"model", model},
        {"code", j.Dut.Code},
        {"rated_power_w", j.Dut.Power},
        {"operator", r.Operator},
        {"limits_profile", j.ProfileName},
        {"companion_record", record},
        {"recorded_by_version", r.ProgramVersion},
        {"efficiency_table", j.Table ? MainsTableName(*j.Table) : QStringLiteral("none")},
        {"eighty_plus_level", j.Level},
        {"mains_voltage_v", Number(j.Mains)},
        {"mains_voltage_source", SourceText(j.MainsSource)},
        {"efficiency_steps", j.EfficiencySteps ? QJsonValue(*j.EfficiencySteps) : QJsonValue()},
        {"efficiency_steps_source", SourceText(j.StepsSource)},
    };
    const QJsonObject root{
        {"dut_id", serial},
        {"station_id", r.Station},
        {"start_time_millis", Millis(start)},
        {"end_time_millis", Millis(end)},
        {"outcome", OutcomeText(j.Outcome)},
        {"outcome_details", details},
        {"metadata", metadata},
        {"phases", phases},
    };
    // QJsonObject keeps its keys sorted, so they come out in alphabetical order, not in the order
    // listed here.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
