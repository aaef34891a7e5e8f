/*
 * Builds the database row of a judged unit from a judgement and what the caller knows of its
 * files, and gives the names its items are stored under. UnitRecordOf takes the unit's identity
 * from the companion record, with the result file's DUT block behind it. It spans the unit's time
 * over the record's runs. It turns every judged item of every phase into one item row through
 * RecordItemKey and RecordVerdictText. ResultFileUid derives a record uid from the bytes of the
 * result file and its companion record with SHA-256.
 */
#include "results/JudgedRecord.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// The first of the two that is not blank once trimmed; two blanks give an empty text.
QString FirstKnown(const QString& a, const QString& b) { return a.trimmed().isEmpty() ? b.trimmed() : a.trimmed(); }

// "PWR_OK on delay" -> "pwr_ok_on_delay"
QString Slug(const QString& text)
{
    // Letters and digits are kept, lowercased. Each run of anything else becomes one underscore,
    // and none is added at the start because the slug is still empty then: "+3.3V" gives "3_3v".
    QString slug;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            slug += c;
        else if (!slug.isEmpty() && !slug.endsWith(u'_'))
            slug += u'_';
    }
    // A text ending in a separator, such as "on delay!", would otherwise end in an underscore.
    while (slug.endsWith(u'_'))
        slug.chop(1);
    return slug;
}

} // namespace

QString ResultFileUid(const QByteArray& resultFile, const QByteArray& companionRecord)
{
    // The file's length first: no file and record can pass for another pair.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(resultFile.size()) + '\n');
    hash.addData(resultFile);
    // An empty record adds nothing, so a file without a record and one with an empty record get
    // the same uid.
    if (!companionRecord.isEmpty()) {
        hash.addData(QByteArrayView("\nrecord\n"));
        hash.addData(companionRecord);
    }
    // The uid is "file-" followed by 64 hex digits.
    return QStringLiteral("file-") + QString::fromLatin1(hash.result().toHex());
}

QString RecordVerdictText(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Pass: return QStringLiteral("PASS");
    case TVerdict::Fail: return QStringLiteral("FAIL");
    case TVerdict::NotMeasured: return QStringLiteral("NOT_MEASURED");
    case TVerdict::NotPresent: return QStringLiteral("NOT_PRESENT");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("FAIL");
}

// Examples: crossload "+3.3V deviation" gives item "deviation" on rail "+3.3V". "Power factor at
// 50 % load" gives "power_factor_50". Standby "+5Vstb run deviation" gives "standby_deviation" on
// rail "+5Vstb". A name no rule takes, such as noise "Peak count", gives "noise_peak_count".
TItemKey RecordItemKey(const QString& phase, const QString& judgedName)
{
    static const QRegularExpression railItem(QStringLiteral("^(\\S+) (deviation|ripple)$"));
    static const QRegularExpression atLoad(QStringLiteral("^(Efficiency|Power factor) at ([0-9.]+) % load$"));
    if (phase == QLatin1String("crossload") || phase == QLatin1String("noise")) {
        const QRegularExpressionMatch m = railItem.match(judgedName);
        if (m.hasMatch())
            return {m.captured(2), m.captured(1)};
    } else if (phase == QLatin1String("efficiency")) {
        const QRegularExpressionMatch m = atLoad.match(judgedName);
        if (m.hasMatch())
            return {Slug(m.captured(1)) + u'_' + m.captured(2), QString()};
        if (judgedName == QLatin1String("80 PLUS level"))
            return {QStringLiteral("80plus_level"), QString()};
    } else if (phase == QLatin1String("standby")) {
        if (judgedName.endsWith(QLatin1String(" run deviation")))
            return {QStringLiteral("standby_deviation"), judgedName.chopped(int(qstrlen(" run deviation")))};
    } else if (phase == QLatin1String("pwrok")) {
        if (judgedName == QLatin1String("PWR_OK on delay"))
            return {QStringLiteral("pwrok"), QString()};
    }
    return {Slug(phase) + u'_' + Slug(judgedName), QString()};
}

TUnitRecord UnitRecordOf(const TJudgement& judgement, const TRecordOrigin& origin)
{
    TUnitRecord unit;
    // A uid passed by the caller, such as one from ResultFileUid, is kept; otherwise every call
    // makes a fresh one.
    unit.Uid = origin.Uid.isEmpty() ? NewRecordUid() : origin.Uid;
    // Without a record, every field read from it is empty and there are no runs. Identity then
    // falls to the DUT block and the times to origin.When.
    const TCompanionRecord known = judgement.Record.value_or(TCompanionRecord{});
    unit.Serial = FirstKnown(known.SerialNumber, judgement.Dut.SN);
    unit.Model = FirstKnown(known.Model, judgement.Dut.Model);
    unit.Vendor = judgement.Dut.Vendor.trimmed();
    unit.Station = known.Station.trimmed();
    unit.Operator = known.Operator.trimmed();
    unit.Plan = origin.Plan;
    // Here the judgement comes first: the profile the verdicts were made against outranks the one
    // the record names.
    unit.LimitsProfile = FirstKnown(judgement.ProfileName, known.LimitsProfile);
    // Invalid run times are skipped, so a run with only an end still widens the end.
    for (const TRunTimes& run : known.Runs) {
        if (run.Start.isValid() && (!unit.Started.isValid() || run.Start < unit.Started))
            unit.Started = run.Start;
        if (run.End.isValid() && (!unit.Ended.isValid() || run.End > unit.Ended))
            unit.Ended = run.End;
    }
    // A record that knows only ends (or only starts) still gives the unit a time.
    if (!unit.Started.isValid())
        unit.Started = unit.Ended.isValid() ? unit.Ended : origin.When;
    // A record with starts only ends at origin.When when that is not earlier than the start, else
    // at the start. A record with no times at all spans origin.When to origin.When.
    if (!unit.Ended.isValid())
        unit.Ended = origin.When.isValid() && origin.When >= unit.Started ? origin.When : unit.Started;
    unit.Started = unit.Started.toUTC();
    unit.Ended = unit.Ended.toUTC();
    unit.Verdict = OutcomeText(judgement.Outcome);
    unit.DataFile = origin.DataFile;
    unit.RecordFile = origin.RecordFile;
    unit.ReportFile = origin.ReportFile;
    unit.JudgementFile = origin.JudgementFile;
    // Items go out in phase order and then item order; empty values and limits stay empty.
    for (const TJudgedPhase& phase : judgement.Phases)
        for (const TJudgedItem& judged : phase.Items) {
            const TItemKey key = RecordItemKey(phase.Name, judged.Name);
            unit.Items.push_back({key.Item, key.Rail, judged.Value, judged.Low, judged.High, RecordVerdictText(judged.Verdict)});
        }
    return unit;
}
