/*
 * Turns the run's events into lines on a stream: each public method builds both a JSON object and
 * a sentence for one event. Emit picks one of them by the format and drops it under Quiet unless
 * the event is marked always. Progress remembers the last step and the last run line, so that a
 * run's own progress is thinned out.
 */
#include "ProgressLines.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "autotests/RunProgress.h"

namespace {

// An absent value becomes JSON null, so the field is still present in the event.
QJsonValue Number(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// A text value wins over the number. With neither, the item shows "-"; otherwise the number is
// shown with two decimals and its units, e.g. 3.3124 with "V" gives "3.31 V".
QString ValueText(const TJudgedItem& item)
{
    if (!item.TextValue.isEmpty())
        return item.TextValue;
    if (!item.Value)
        return QStringLiteral("-");
    QString text = QString::number(*item.Value, 'f', 2);
    if (!item.Units.isEmpty())
        text += u' ' + item.Units;
    return text;
}

// Empty when neither limit is set, and a missing side shows as "-", e.g. only High 5 gives "
// (limits - .. 5.00)".
QString LimitsText(const TJudgedItem& item)
{
    if (!item.Low && !item.High)
        return QString();
    const QString low = item.Low ? QString::number(*item.Low, 'f', 2) : QStringLiteral("-");
    const QString high = item.High ? QString::number(*item.High, 'f', 2) : QStringLiteral("-");
    return QStringLiteral(" (limits %1 .. %2)").arg(low, high);
}

} // namespace

void TProgressLines::Emit(const QJsonObject& event, const QString& text, bool always)
{
    if (Quiet && !always)
        return;
    QByteArray line = Format == TProgressFormat::Json ? QJsonDocument(event).toJson(QJsonDocument::Compact)
                                                       : (QStringLiteral("tarvik-run: ") + text).toUtf8();
    line += '\n';
    // Flushing after each line lets a reading script see each event as it happens, not when a
    // buffer fills.
    std::fwrite(line.constData(), 1, size_t(line.size()), Out);
    std::fflush(Out);
}

void TProgressLines::Message(const QString& text)
{
    Emit(QJsonObject{{"event", "message"}, {"text", text}}, text, true);
}

void TProgressLines::Stand(const QString& port, const QString& report)
{
    Emit(QJsonObject{{"event", "stand"}, {"port", port}, {"report", report}},
         QStringLiteral("stand on %1 answered: %2").arg(port, report));
}

void TProgressLines::Progress(const TPlanProgress& p, int64_t nowMs)
{
    // A new step always prints and resets the run text and its timer, so the step's first run line
    // waits a full interval after the step line.
    if (p.Step != LastStep) {
        LastStep = p.Step;
        LastRunText.clear();
        LastRunLineMs = nowMs;
        // left_s is rounded up to whole seconds by integer division, e.g. 1500 ms gives 2 and 0
        // gives 0.
        Emit(QJsonObject{{"event", "step"},
                         {"step", p.Step},
                         {"steps", p.StepCount},
                         {"kind", StepKindName(p.Kind)},
                         {"left_s", double((p.LeftMs + 999) / 1000)}},
             QStringLiteral("%1 (the plan: at most %2 left)").arg(p.Text, ::Duration(p.LeftMs)));
        return;
    }
    // Nothing is printed for an empty or unchanged run text, nor sooner than RunProgressEveryMs
    // after the last line. With a line at 0 ms, a change at 4000 ms is skipped, and the next
    // change at or after 5000 ms prints.
    if (p.RunText.isEmpty() || p.RunText == LastRunText || nowMs - LastRunLineMs < RunProgressEveryMs)
        return;
    LastRunText = p.RunText;
    LastRunLineMs = nowMs;
    Emit(QJsonObject{{"event", "run"},
                     {"step", p.Step},
                     {"steps", p.StepCount},
                     {"kind", StepKindName(p.Kind)},
                     {"text", p.RunText},
                     {"left_s", double((p.LeftMs + 999) / 1000)}},
         QStringLiteral("%1 (the plan: at most %2 left)").arg(p.RunText, ::Duration(p.LeftMs)));
}

void TProgressLines::Item(const QString& phase, const TJudgedItem& item)
{
    QJsonObject event{{"event", "item"},
                      {"phase", phase},
                      {"name", item.Name},
                      {"value", item.TextValue.isEmpty() ? Number(item.Value) : QJsonValue(item.TextValue)},
                      {"units", item.Units},
                      {"low", Number(item.Low)},
                      {"high", Number(item.High)},
                      {"verdict", VerdictText(item.Verdict)}};
    Emit(event, QStringLiteral("%1: %2 %3 %4%5")
                    .arg(VerdictText(item.Verdict), phase, item.Name, ValueText(item), LimitsText(item)));
}

void TProgressLines::Unit(const QString& serial, TOutcome outcome, int exitCode, const QStringList& files)
{
    // Marked always, so the unit's end is printed even under Quiet.
    Emit(QJsonObject{{"event", "unit"},
                     {"serial", serial},
                     {"outcome", OutcomeText(outcome)},
                     {"exit_code", exitCode},
                     {"files", QJsonArray::fromStringList(files)}},
         QStringLiteral("unit %1: %2%3")
             .arg(serial, OutcomeText(outcome),
                  files.isEmpty() ? QStringLiteral(", nothing archived") : QStringLiteral(", archived as ") + files.join(QStringLiteral(", "))),
         true);
}
