/*
 * Judges one unit's stored results against a limits profile, and turns verdicts, outcomes and
 * sources into the words and exit codes shown to the user. JudgeUnit builds five phases in a fixed
 * order: cross-load deviation, noise ripple, efficiency with power factor and 80 PLUS level, the
 * +5Vstb run, and the PWR_OK delay. Each phase reads the result store and the optional companion
 * record. The phase outcomes come from their items, and the overall outcome comes from the phases,
 * the errors and any aborted runs. Every limit comparison goes through Within, on the value
 * rounded as printed. EfficiencyPhase also fills the judgement's steps, mains, table and level
 * while it builds its phase, so it takes the judgement by reference.
 */
#include "report/Verdicts.h"

#include <cmath>

#include "core/Conversions.h"

namespace {

// -12V is taken as the profile's last rail; the loaded rails are Rails[0] to
// Rails[LoadChannelCount - 1], indexed by load channel k - 1.
constexpr int Minus12Index = RailCount - 1;

// Verdicts are made on the value as the report prints it, two decimals: a rail read as
// 12.6 V (single precision, a hair above) is exactly +5.00 % and passes.
double AsShown(double x) { return std::round(x * 100) / 100; }

// Readings are single precision; NaN and infinite readings are skipped everywhere rather than
// judged.
bool Finite(float x) { return std::isfinite(x); }

TVerdict Within(double value, const std::optional<double>& low, const std::optional<double>& high)
{
    const double v = AsShown(value);
    if (low && v < *low)
        return TVerdict::Fail;
    if (high && v > *high)
        return TVerdict::Fail;
    return TVerdict::Pass;
}


// The measured value of a rail over the sent points of a map: the worst one (by `worse`),
// and whether any finite reading that is not zero was there (an optional rail is judged only then).
struct TRailReading {
    // The worst reading keeps its sign, so a deviation can be compared with both the low and the
    // high limit.
    std::optional<double> Worst;
    bool AnyNonZero = false;
};

// The limits are set before the presence check so they are printed even for rails that are absent
// or unmeasured; deviation is a percentage with two bounds, ripple is in mV with only an upper
// bound.
TJudgedItem RailItem(const TRailLimits& rail, const TRailReading& reading, bool deviation, TValueSource source)
{
    TJudgedItem item;
    item.Name = rail.Name + (deviation ? QStringLiteral(" deviation") : QStringLiteral(" ripple"));
    item.Units = deviation ? QStringLiteral("%") : QStringLiteral("mV");
    if (deviation) {
        item.Low = -rail.ToleranceMinus;
        item.High = rail.TolerancePlus;
    } else {
        item.High = rail.Ripple;
    }
    // An absent rail is never judged, whatever was read on it.
    if (rail.Presence == TRailPresence::Absent) {
        item.Verdict = TVerdict::NotPresent;
        item.Note = QStringLiteral("not present");
        return item;
    }
    // A required (Present) rail is judged on any reading, even zero; an optional rail only once a
    // non-zero reading was seen. A Present rail with no reading fails, an optional one is not
    // measured.
    const bool judged = reading.Worst && (rail.Presence == TRailPresence::Present || reading.AnyNonZero);
    if (!judged) {
        item.Verdict = rail.Presence == TRailPresence::Present ? TVerdict::Fail : TVerdict::NotMeasured;
        item.Note = QStringLiteral("not measured");
        return item;
    }
    item.Value = *reading.Worst;
    item.Source = source;
    item.Verdict = Within(*reading.Worst, item.Low, item.High);
    return item;
}

// The points of a map the stand sent: a point frame carries every channel, so a point where any
// channel holds a finite reading that is not zero was measured on every rail.
template <typename Reading>
std::vector<int> SentPoints(Reading&& reading)
{
    // Points come back in ascending order, each at most once, because the inner loop stops at the
    // first channel that proves the point was sent.
    std::vector<int> points;
    for (int l = 0; l < GridPoints; ++l)
        for (int k = 1; k <= LoadChannelCount; ++k) {
            const double v = reading(k, PointRow(l), PointColumn(l));
            if (std::isfinite(v) && v != 0) {
                points.push_back(l);
                break;
            }
        }
    return points;
}

TJudgedPhase CrossLoadPhase(const TJudgeInput& in)
{
    const TResultStore& store = *in.Store;
    TJudgedPhase phase;
    phase.Name = QStringLiteral("crossload");
    phase.Title = QStringLiteral("Voltage deviation over the cross-load map");
    const std::vector<int> sent =
        SentPoints([&](int k, int r, int c) { return double(store.CrossLoadGrid[k][r][c].voltage); });
    phase.Measured = !sent.empty();
    for (int k = 1; k <= LoadChannelCount; ++k) {
        const TRailLimits& rail = in.Profile.Rails[k - 1];
        TRailReading reading;
        for (int l : sent) {
            const float v = store.CrossLoadGrid[k][PointRow(l)][PointColumn(l)].voltage;
            if (!Finite(v))
                continue;
            reading.AnyNonZero = reading.AnyNonZero || v != 0;
            // Dividing by the magnitude of the nominal keeps the sign meaningful for negative
            // rails: a nominal of 12 and a reading of 12.6 give +5 %, while a nominal of -5 and a
            // reading of -5.25 give -5 %.
            const double deviation = (v - rail.Nominal) / std::fabs(rail.Nominal) * 100;
            // The worst is the largest deviation by magnitude; on a tie the first point seen is
            // kept.
            if (!reading.Worst || std::fabs(deviation) > std::fabs(*reading.Worst))
                reading.Worst = deviation;
        }
        phase.Items.push_back(RailItem(rail, reading, true, TValueSource::ResultFile));
        // With no point sent at all, a Present rail's "not measured" failure becomes NotMeasured,
        // so a missing kind is settled by the phase's Required flag instead of by a failing item.
        if (!phase.Measured && phase.Items.back().Verdict == TVerdict::Fail)
            phase.Items.back().Verdict = TVerdict::NotMeasured;  // the kind itself is missing
    }
    // -12V is not loaded and not mapped: its live reading, when the record of the session has it.
    const TRailLimits& minus12 = in.Profile.Rails[Minus12Index];
    TRailReading reading;
    if (in.Record && in.Record->Minus12Voltage) {
        // The record's value is forced negative, so a magnitude stored either way is compared with
        // the rail's nominal: 11.8 against -12 gives -11.8, which is +1.67 %.
        const double v = -std::fabs(*in.Record->Minus12Voltage);
        reading.AnyNonZero = v != 0;
        reading.Worst = (v - minus12.Nominal) / std::fabs(minus12.Nominal) * 100;
    }
    TJudgedItem item = RailItem(minus12, reading, true, TValueSource::Record);
    // The note goes only on a judged value; otherwise RailItem's own note stays.
    if (item.Value)
        item.Note = QStringLiteral("live reading of the session");
    phase.Items.push_back(item);
    return phase;
}

TJudgedPhase NoisePhase(const TJudgeInput& in)
{
    const TResultStore& store = *in.Store;
    TJudgedPhase phase;
    phase.Name = QStringLiteral("noise");
    phase.Title = QStringLiteral("Ripple over the noise map");
    const std::vector<int> sent = SentPoints([&](int k, int r, int c) { return double(store.NoiseGrid[k][r][c]); });
    phase.Measured = !sent.empty();
    for (int k = 1; k <= LoadChannelCount; ++k) {
        TRailReading reading;
        for (int l : sent) {
            // The stand's 0 mV is no measurement (the layout's own convention).
            const uint16_t mv = store.NoiseGrid[k][PointRow(l)][PointColumn(l)];
            // A zero is skipped, so a rail reading 0 at every sent point ends up with no Worst and
            // is handled by RailItem's presence rules.
            if (mv == 0)
                continue;
            reading.AnyNonZero = true;
            // For ripple, the worst is simply the highest value in mV.
            if (!reading.Worst || mv > *reading.Worst)
                reading.Worst = mv;
        }
        phase.Items.push_back(RailItem(in.Profile.Rails[k - 1], reading, false, TValueSource::ResultFile));
        if (!phase.Measured && phase.Items.back().Verdict == TVerdict::Fail)
            phase.Items.back().Verdict = TVerdict::NotMeasured;
    }
    return phase;
}

// These are the loads of the four columns of each level's Required array in EfficiencyLevels.
const double LevelLoads[4] = {10, 20, 50, 100};

TJudgedPhase EfficiencyPhase(const TJudgeInput& in, TJudgement& out)
{
    const TResultStore& store = *in.Store;
    const TLimitsProfile& profile = in.Profile;
    TJudgedPhase phase;
    phase.Name = QStringLiteral("efficiency");
    phase.Title = QStringLiteral("Efficiency and power factor");

    // Without a step count from the record, the run is taken as RunSteps long and marked as
    // assumed; kept caps the count so ratios is never indexed past RunSteps.
    int steps = RunSteps;
    out.StepsSource = TValueSource::Assumed;
    if (in.Record && in.Record->EfficiencySteps) {
        steps = *in.Record->EfficiencySteps;
        out.StepsSource = TValueSource::Record;
    }
    out.EfficiencySteps = steps;
    const int kept = std::min(steps, RunSteps);
    // A step counts as sent when either of its ratios is non-zero.
    const auto sent = [&](int s) {
        const EfficiencyPoint& p = store.EfficiencyRun.ratios[s];
        return p.efficiency != 0 || p.powerFactor != 0;
    };
    // The phase is measured as soon as any kept step was sent.
    for (int s = 0; s < kept && !phase.Measured; ++s)
        phase.Measured = sent(s);
    const auto efficiency = [&](int s) -> std::optional<double> {
        if (s >= kept || !sent(s))
            return std::nullopt;
        return store.EfficiencyRun.ratios[s].efficiency;
    };
    const auto powerFactor = [&](int s) -> std::optional<double> {
        if (s >= kept || !sent(s))
            return std::nullopt;
        // The stored power factor is divided by 100, so a stored 98 compares as 0.98 against
        // MinPowerFactor.
        return store.EfficiencyRun.ratios[s].powerFactor / 100.0;
    };
    const QString stepsNote = out.StepsSource == TValueSource::Record
                                  ? QStringLiteral("run of %1 steps").arg(steps)
                                  : QStringLiteral("run of %1 steps assumed (no record)").arg(steps);

    // The table: the profile's, or by the mains voltage measured (the command line's first).
    if (in.Mains) {
        // A mains voltage from the command line wins over the record's. With neither, ByMains
        // falls back to the 115 V table through MainsTableFor.
        out.Mains = in.Mains;
        out.MainsSource = TValueSource::CommandLine;
    } else if (in.Record && in.Record->MainsVoltage) {
        out.Mains = in.Record->MainsVoltage;
        out.MainsSource = TValueSource::Record;
    }
    // With TEfficiencyTable::None, out.Table stays unset, so there are no efficiency minimums and
    // no level item.
    switch (profile.Table) {
    case TEfficiencyTable::Internal115V: out.Table = TMainsTable::Internal115V; break;
    case TEfficiencyTable::Internal230VEU: out.Table = TMainsTable::Internal230VEU; break;
    case TEfficiencyTable::ByMains: out.Table = MainsTableFor(out.Mains); break;
    case TEfficiencyTable::None: break;
    }

    // The power factor at the profile's loads.
    bool powerFactorMet = true;
    // A power factor that cannot be read fails its item. Any power factor item that does not pass
    // keeps every 80 PLUS level from being reached.
    for (double load : profile.PowerFactorLoads) {
        TJudgedItem item;
        item.Name = QStringLiteral("Power factor at %1 % load").arg(QString::number(load));
        item.Low = profile.MinPowerFactor;
        const std::optional<double> pf = RunValueAt(steps, load, powerFactor);
        if (pf) {
            item.Value = *pf;
            item.Source = TValueSource::ResultFile;
            item.Verdict = Within(*pf, item.Low, std::nullopt);
            item.Note = stepsNote;
        } else {
            item.Verdict = TVerdict::Fail;
            item.Note = QStringLiteral("not measured");
        }
        powerFactorMet = powerFactorMet && item.Verdict == TVerdict::Pass;
        phase.Items.push_back(item);
    }

    // The efficiency at the four load points of the tables.
    std::array<std::optional<double>, 4> values;
    // The minimum level is matched by name without regard to case; an unknown name falls back to
    // the table's first, lowest level, so minimum is set whenever a table is.
    const TEfficiencyLevel* minimum = nullptr;
    if (out.Table)
        for (const TEfficiencyLevel& level : EfficiencyLevels(*out.Table))
            if (profile.MinimumLevel.compare(QLatin1String(level.Name), Qt::CaseInsensitive) == 0)
                minimum = &level;
    if (out.Table && !minimum)
        minimum = &EfficiencyLevels(*out.Table).front();
    for (int i = 0; i < 4; ++i) {
        TJudgedItem item;
        item.Name = QStringLiteral("Efficiency at %1 % load").arg(QString::number(LevelLoads[i]));
        item.Units = QStringLiteral("%");
        values[i] = RunValueAt(steps, LevelLoads[i], efficiency);
        // A zero in Required means the level asks nothing at that load, and a missing value there
        // is only NotMeasured; for example, only Titanium asks for 10 %.
        const bool required = minimum && minimum->Required[i] > 0;
        if (required)
            item.Low = minimum->Required[i];
        if (values[i]) {
            item.Value = *values[i];
            item.Source = TValueSource::ResultFile;
            item.Verdict = Within(*values[i], item.Low, std::nullopt);
            item.Note = stepsNote;
        } else {
            item.Verdict = required ? TVerdict::Fail : TVerdict::NotMeasured;
            item.Note = QStringLiteral("not measured");
        }
        phase.Items.push_back(item);
    }

    if (out.Table) {
        // The levels are scanned from lowest to highest, and reached ends at the highest one met.
        // For example, on the 115 V table with 86/89/86 at 20/50/100 % and the power factor met,
        // levels up to Silver are met, Gold (87/90/87) is not, and reached is 2.
        int reached = -1, index = 0, minimumIndex = 0;
        for (const TEfficiencyLevel& level : EfficiencyLevels(*out.Table)) {
            bool met = powerFactorMet;
            for (int i = 0; i < 4; ++i)
                if (level.Required[i] > 0 && !(values[i] && AsShown(*values[i]) >= level.Required[i]))
                    met = false;
            if (met)
                reached = index;
            if (&level == minimum)
                minimumIndex = index;
            ++index;
        }
        TJudgedItem item;
        item.Name = QStringLiteral("80 PLUS level");
        item.Note = MainsTableName(*out.Table) + QStringLiteral(", at least ") + QLatin1String(minimum->Name);
        if (reached >= 0) {
            out.Level = QLatin1String(EfficiencyLevels(*out.Table)[reached].Name);
            item.TextValue = out.Level;
            item.Source = TValueSource::ResultFile;
        } else {
            item.TextValue = QStringLiteral("none");
        }
        // When no level is reached, reached is -1, which fails even when the minimum is the first
        // level.
        item.Verdict = reached >= minimumIndex ? TVerdict::Pass : TVerdict::Fail;
        phase.Items.push_back(item);
    }
    // When no efficiency step was sent at all, every item becomes NotMeasured, including the power
    // factor and level failures.
    if (!phase.Measured)
        for (TJudgedItem& item : phase.Items)
            item.Verdict = TVerdict::NotMeasured;
    return phase;
}

TJudgedPhase StandbyPhase(const TJudgeInput& in)
{
    const TResultStore& store = *in.Store;
    const TLimitsProfile& profile = in.Profile;
    TJudgedPhase phase;
    phase.Name = QStringLiteral("standby");
    phase.Title = QStringLiteral("+5Vstb run");
    // The third rail's nominal is the reference for the standby run's deviation.
    const double nominal = profile.Rails[2].Nominal;
    TJudgedItem item;
    item.Name = QStringLiteral("+5Vstb run deviation");
    item.Units = QStringLiteral("%");
    item.Low = -profile.StandbyToleranceMinus;
    item.High = profile.StandbyTolerancePlus;
    std::optional<double> worst;
    double highestCurrent = 0;
    for (int s = 0; s < RunSteps; ++s) {
        const StandbyPoint& p = store.StandbyRun[s];
        // Non-finite steps and steps where both voltage and current are zero are unsent and do not
        // make the phase measured.
        if (!Finite(p.voltage) || !Finite(p.current) || (p.voltage == 0 && p.current == 0))
            continue;
        phase.Measured = true;
        // A hair over the rated current in single precision is still the rated current.
        if (p.current > profile.StandbyRatedCurrent + 1e-4)
            continue;
        // The highest current judged is reported in the note next to the rated current.
        highestCurrent = std::max(highestCurrent, double(p.current));
        const double deviation = (p.voltage - nominal) / std::fabs(nominal) * 100;
        if (!worst || std::fabs(deviation) > std::fabs(*worst))
            worst = deviation;
    }
    if (worst) {
        item.Value = *worst;
        item.Source = TValueSource::ResultFile;
        item.Verdict = Within(*worst, item.Low, item.High);
        item.Note = QStringLiteral("up to %1 A of %2 A rated")
                        .arg(FormatFixed(highestCurrent, 15, 2), FormatFixed(profile.StandbyRatedCurrent, 15, 2));
    } else {
        // A measured run in which every step was above the rated current fails, because nothing
        // inside the rating was judged.
        item.Verdict = phase.Measured ? TVerdict::Fail : TVerdict::NotMeasured;
        item.Note = phase.Measured ? QStringLiteral("no step within the rated current") : QStringLiteral("not measured");
    }
    phase.Items.push_back(item);
    return phase;
}

TJudgedPhase PwrOkPhase(const TJudgeInput& in)
{
    TJudgedPhase phase;
    phase.Name = QStringLiteral("pwrok");
    phase.Title = QStringLiteral("PWR_OK");
    TJudgedItem item;
    item.Name = QStringLiteral("PWR_OK on delay");
    item.Units = QStringLiteral("ms");
    item.Low = in.Profile.PwrOkMinMs;
    item.High = in.Profile.PwrOkMaxMs;
    // The delay comes only from the record. Without it, the phase stays unmeasured and the item
    // keeps its default verdict.
    if (in.Record && in.Record->PwrOkOnMs) {
        phase.Measured = true;
        item.Value = *in.Record->PwrOkOnMs;
        item.Source = TValueSource::Record;
        item.Verdict = Within(*item.Value, item.Low, item.High);
    } else {
        item.Note = QStringLiteral("not measured");
    }
    phase.Items.push_back(item);
    return phase;
}

} // namespace

// NotMeasured, and any value not listed, reads as "not measured"; the other text functions below
// follow the same pattern for their last case.
QString VerdictText(TVerdict verdict)
{
    switch (verdict) {
    case TVerdict::Pass: return QStringLiteral("PASS");
    case TVerdict::Fail: return QStringLiteral("FAIL");
    case TVerdict::NotPresent: return QStringLiteral("not present");
    case TVerdict::NotMeasured: break;
    }
    return QStringLiteral("not measured");
}

QString OutcomeText(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Pass: return QStringLiteral("PASS");
    case TOutcome::Fail: return QStringLiteral("FAIL");
    case TOutcome::Aborted: return QStringLiteral("ABORTED");
    case TOutcome::Error: break;
    }
    return QStringLiteral("ERROR");
}

QString PhaseOutcomeText(TPhaseOutcome outcome)
{
    switch (outcome) {
    case TPhaseOutcome::Pass: return QStringLiteral("PASS");
    case TPhaseOutcome::Fail: return QStringLiteral("FAIL");
    case TPhaseOutcome::Error: return QStringLiteral("ERROR");
    case TPhaseOutcome::Skip: break;
    }
    return QStringLiteral("SKIP");
}

QString SourceText(TValueSource source)
{
    switch (source) {
    case TValueSource::ResultFile: return QStringLiteral("result file");
    case TValueSource::Record: return QStringLiteral("companion record");
    case TValueSource::CommandLine: return QStringLiteral("command line");
    case TValueSource::Assumed: return QStringLiteral("assumed");
    case TValueSource::Live: return QStringLiteral("live reading");
    case TValueSource::None: break;
    }
    return QStringLiteral("none");
}

// The columns are the loads of LevelLoads (10, 20, 50 and 100 %), and 0 means no requirement
// there. Both tables run from the lowest level to the highest, which the level scan in
// EfficiencyPhase relies on.
const std::vector<TEfficiencyLevel>& EfficiencyLevels(TMainsTable table)
{
    static const std::vector<TEfficiencyLevel> internal115 = {
        {"Standard", {0, 80, 80, 80}}, {"Bronze", {0, 82, 85, 82}},   {"Silver", {0, 85, 88, 85}},
        {"Gold", {0, 87, 90, 87}},     {"Platinum", {0, 90, 92, 89}}, {"Titanium", {90, 92, 94, 90}},
    };
    static const std::vector<TEfficiencyLevel> internal230 = {
        {"Standard", {0, 82, 85, 82}}, {"Bronze", {0, 85, 88, 85}},   {"Silver", {0, 87, 90, 87}},
        {"Gold", {0, 90, 92, 89}},     {"Platinum", {0, 92, 94, 90}}, {"Titanium", {90, 94, 96, 94}},
    };
    return table == TMainsTable::Internal230VEU ? internal230 : internal115;
}

TMainsTable MainsTableFor(std::optional<double> acVoltage)
{
    // An unknown mains voltage, or one below 180 V, selects the 115 V table.
    return acVoltage && *acVoltage >= 180 ? TMainsTable::Internal230VEU : TMainsTable::Internal115V;
}

QString MainsTableName(TMainsTable table)
{
    return table == TMainsTable::Internal230VEU ? QStringLiteral("230 V EU internal") : QStringLiteral("115 V internal");
}

// Step s of a run of `steps` is taken to lie at (s + 1) * 100 / steps % load. With 10 steps, 50 %
// is step 4 exactly. With 8 steps, 20 % lies at 0.6, between steps 0 and 1, and gives v0 + (v1 -
// v0) * 0.6. With 8 steps, 10 % lies at -0.2, where no step lies below it, so there is no value.
std::optional<double> RunValueAt(int steps, double loadPercent, const std::function<std::optional<double>(int)>& value)
{
    if (steps <= 0)
        return std::nullopt;
    // The step at exactly this load, when there is one: s = load * steps / 100 - 1.
    const double at = loadPercent * steps / 100.0 - 1;
    const int kept = std::min(steps, RunSteps);
    const double nearest = std::round(at);
    // An exact step beyond the kept steps gives nothing. An exact step that was not measured falls
    // through to interpolation between its measured neighbours.
    if (std::fabs(at - nearest) < 1e-9) {
        const int s = static_cast<int>(nearest);
        if (s < 0 || s >= kept)
            return std::nullopt;
        if (const std::optional<double> v = value(s))
            return v;
    }
    // Between two measured steps around it.
    std::optional<int> below, above;
    // below ends as the last measured step before the load, and above as the first measured step
    // after it.
    for (int s = 0; s < kept; ++s) {
        if (!value(s))
            continue;
        if (s < at)
            below = s;
        else if (s > at && !above)
            above = s;
    }
    if (!below || !above)
        return std::nullopt;
    const double v1 = *value(*below), v2 = *value(*above);
    return v1 + (v2 - v1) * (at - *below) / (*above - *below);
}

// Returns the first phase with that name, as a pointer into Phases that stays valid only while
// Phases is not changed.
const TJudgedPhase* TJudgement::Phase(const QString& name) const
{
    for (const TJudgedPhase& phase : Phases)
        if (phase.Name == name)
            return &phase;
    return nullptr;
}

// Nothing is returned when either the phase or the item name is not found.
const TJudgedItem* TJudgement::Item(const QString& phase, const QString& name) const
{
    if (const TJudgedPhase* p = Phase(phase))
        for (const TJudgedItem& item : p->Items)
            if (item.Name == name)
                return &item;
    return nullptr;
}

TJudgement JudgeUnit(const TJudgeInput& in)
{
    TJudgement out;
    out.ProfileName = in.Profile.Name;
    out.ProfilePath = in.Profile.Path;
    out.Record = in.Record;
    out.Dut = in.Dut;
    out.Errors = in.InputErrors;
    // On input errors or without a store, the judgement has no phases and its outcome is Error.
    if (!in.InputErrors.isEmpty() || !in.Store) {
        out.Outcome = TOutcome::Error;
        return out;
    }
    out.Phases.push_back(CrossLoadPhase(in));
    out.Phases.push_back(NoisePhase(in));
    out.Phases.push_back(EfficiencyPhase(in, out));
    out.Phases.push_back(StandbyPhase(in));
    out.Phases.push_back(PwrOkPhase(in));

    // A requirement list from the command line replaces the profile's completely.
    const QStringList required = in.Require ? *in.Require : in.Profile.Required;
    const TRunKind runs[4] = {TRunKind::CrossLoad, TRunKind::Noise, TRunKind::Efficiency, TRunKind::Standby};
    bool anyFail = false, anyMeasured = false;
    for (size_t i = 0; i < out.Phases.size(); ++i) {
        TJudgedPhase& phase = out.Phases[i];
        phase.Required = required.contains(phase.Name);
        // The first four phases line up with runs[]; PWR_OK has no run times. A run that started
        // but never ended marks its phase as aborted.
        if (i < 4 && in.Record) {
            phase.Start = in.Record->Runs[int(runs[i])].Start;
            phase.End = in.Record->Runs[int(runs[i])].End;
            if (phase.Start.isValid() && !phase.End.isValid())
                out.Aborted << phase.Name;
        }
        anyMeasured = anyMeasured || phase.Measured;
        bool fail = false;
        for (const TJudgedItem& item : phase.Items)
            fail = fail || item.Verdict == TVerdict::Fail;
        // A failing item outweighs a missing measurement. A required phase that was not measured
        // is an error, and an optional one is skipped.
        if (fail)
            phase.Outcome = TPhaseOutcome::Fail;
        else if (!phase.Measured && phase.Required)
            phase.Outcome = TPhaseOutcome::Error;
        else
            phase.Outcome = phase.Measured ? TPhaseOutcome::Pass : TPhaseOutcome::Skip;
        if (phase.Outcome == TPhaseOutcome::Error)
            out.Errors << QStringLiteral("%1 is required and was not measured").arg(phase.Name);
        anyFail = anyFail || fail;
    }
    // An empty file is reported only when nothing else has already been reported as an error.
    if (!anyMeasured && out.Errors.isEmpty())
        out.Errors << QStringLiteral("the file holds no measurement");
    // Precedence runs Fail, then Error, then Aborted, then Pass, so failing items decide the
    // outcome even when there are errors or aborted runs.
    if (anyFail)
        out.Outcome = TOutcome::Fail;
    else if (!out.Errors.isEmpty())
        out.Outcome = TOutcome::Error;
    else if (!out.Aborted.isEmpty())
        out.Outcome = TOutcome::Aborted;
    else
        out.Outcome = TOutcome::Pass;
    return out;
}

// Pass gives 0, Fail gives 1, and Error, Aborted or any other value gives 2.
int ExitCodeFor(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Pass: return 0;
    case TOutcome::Fail: return 1;
    case TOutcome::Error:
    case TOutcome::Aborted: break;
    }
    return 2;
}
