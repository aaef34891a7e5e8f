/*
 * Reads a test plan INI file in two passes and turns it into a TTestPlan or a list of error lines.
 * ScanSections reads the raw bytes to learn which sections and keys are present, in order and with
 * repeated sections flagged. TPlanReader reads the values through TIniFile and collects every
 * complaint in Errors. LoadTestPlan first checks the step numbering, then reads each step by its
 * Kind, refusing keys that kind does not take and checking each value against FieldRules or its
 * own format. Errors are gathered over the whole file, so one load reports every problem, and the
 * plan is returned only when there are none.
 */
#include "station/TestPlan.h"

#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

#include "config/IniFile.h"
#include "core/Definitions.h"

namespace {

// Maps each step kind to its name in the file. StepKindName and StepKindFromName both search this
// table, and the error for an unknown Kind lists the names in this order.
struct TKindName {
    TStepKind Kind;
    const char* Name;
};
constexpr TKindName KindNames[] = {
    {TStepKind::PowerOn, "power_on"},       {TStepKind::LiveCheck, "live_check"},
    {TStepKind::CrossLoad, "crossload"},    {TStepKind::Efficiency, "efficiency"},
    {TStepKind::Noise, "noise"},            {TStepKind::Standby, "standby"},
    {TStepKind::PowerOff, "power_off"},
};

// A whole-number field of a run: its key, its place among ATEdit1..ATEdit7 and its range.
struct TFieldRule {
    const char* Key;
    int Field;  // 1..7
    int Min, Max;
    const char* What;
};
// Field is the 1-based slot in TPlanStep::Fields that the value is stored into, so the order of
// keys in RunKeys never decides where a value lands. RunFieldKeys lists the keys in this table's
// order. Min and Max are inclusive, and What names the unit in error text.
constexpr TFieldRule FieldRules[] = {
    {"l_max_power", 1, 0, 9999, "watts"},     {"h_max_power", 2, 0, 9999, "watts"},
    {"t_max_power", 3, 0, 9999, "watts"},     {"rails_12V", 4, 1, 8, "+12V rails"},
    {"psu_type", 5, 0, 9, "a one-digit type"}, {"steps", 6, 1, 200, "steps"},
    {"power_5vstb", 7, 0, 9999, "watts"},
};

// The fields each run sends, as its start button checks them.
QStringList RunKeys(TStepKind kind)
{
    // Every key returned here is required for its kind and needs a rule in FieldRules. Fields a
    // kind does not list stay empty in TPlanStep::Fields, and kinds with no stand run get an empty
    // list.
    switch (kind) {
    case TStepKind::CrossLoad:
    case TStepKind::Noise:
        return {"l_max_power", "h_max_power", "t_max_power", "rails_12V", "psu_type"};
    case TStepKind::Efficiency:
        return {"steps", "t_max_power", "h_max_power", "l_max_power", "psu_type"};
    case TStepKind::Standby:
        return {"power_5vstb", "steps"};
    default:
        return {};
    }
}

// The full set of keys a step of this kind may hold, used to refuse unknown keys. Kind is allowed
// in every step, and only the run kinds also take Timeout.
QStringList KeysOf(TStepKind kind)
{
    QStringList keys{QStringLiteral("Kind")};
    switch (kind) {
    case TStepKind::PowerOn:
        keys << QStringLiteral("Wait");
        break;
    case TStepKind::LiveCheck:
        keys << QStringLiteral("Loads") << QStringLiteral("Settle");
        break;
    case TStepKind::PowerOff:
        break;
    default:
        keys << RunKeys(kind) << QStringLiteral("Timeout");
    }
    return keys;
}

// The sections of the file in order, each with the names of its keys, read by the same rules
// as TIniFile (the first section of a name counts; names match regardless of case).
struct TSection {
    QString Name;
    QStringList Keys;
    bool Duplicate = false;
};

// Only names are collected here, not values: this pass finds repeated sections and the keys
// actually written, which TIniFile lookups alone would not reveal. The bytes are read as Latin-1
// and split on newlines, and each line is trimmed.
QList<TSection> ScanSections(const QByteArray& bytes)
{
    QList<TSection> sections;
    QHash<QString, int> seen;
    TSection* current = nullptr;
    for (QByteArray line : bytes.split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            continue;
        // A header is any line that starts with "[" and holds a "]". Text after the first "]" is
        // dropped, so "[Step2] x" names Step2. Duplicate is set on every later section whose
        // lower-cased name was already seen.
        if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
            const QString name = text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed();
            TSection section;
            section.Name = name;
            section.Duplicate = seen.contains(name.toLower());
            seen.insert(name.toLower(), 1);
            sections.append(section);
            // current is re-pointed after each append, so keys always go to the section just
            // added.
            current = &sections.last();
            continue;
        }
        const int eq = text.indexOf(QLatin1Char('='));
        // Lines without "=" and keys before the first header are skipped. A key is the trimmed
        // text left of the first "=", and it is kept even when it repeats.
        if (eq < 0 || !current)
            continue;
        current->Keys.append(text.left(eq).trimmed());
    }
    return sections;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Wraps the plan's TIniFile and the error list. Each check method records its own message through
// Error and returns a fallback or nothing, so the caller can keep reading after a bad value.
class TPlanReader {
public:
    TPlanReader(const QString& path) : Ini(path), File(QFileInfo(path).fileName()) {}

    // Error lines name only the file, not its folder: Error("Step3", "Timeout", "missing") on a
    // plan.ini gives "plan.ini, [Step3] Timeout: missing". An empty where or key drops that part.
    void Error(const QString& where, const QString& key, const QString& why)
    {
        QString line = File;
        if (!where.isEmpty())
            line += QStringLiteral(", [") + where + QLatin1Char(']');
        if (!key.isEmpty())
            line += QLatin1Char(' ') + key;
        Errors << line + QStringLiteral(": ") + why;
    }

    QString Value(const QString& section, const QString& key) const { return Ini.ReadString(section, key, QString()); }

    // An empty value counts as missing and is an error only when required. The pattern allows no
    // sign, blank or decimal point and at most nine digits, so toInt cannot overflow. For example,
    // "0300" gives 300, while "3e2" and "-1" are refused. Any error returns nothing.
    std::optional<int> Whole(const QString& section, const QString& key, int min, int max, const QString& what,
                             bool required)
    {
        const QString text = Value(section, key);
        if (text.isEmpty()) {
            if (required)
                Error(section, key, QStringLiteral("missing (%1 from %2 to %3)").arg(what).arg(min).arg(max));
            return std::nullopt;
        }
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
        if (!digits.match(text).hasMatch()) {
            Error(section, key, QStringLiteral("\"%1\" is not a whole number of %2").arg(text, what));
            return std::nullopt;
        }
        const int value = text.toInt();
        if (value < min || value > max) {
            Error(section, key, QStringLiteral("%1 is out of range (%2 from %3 to %4)").arg(text, what).arg(min).arg(max));
            return std::nullopt;
        }
        return value;
    }

    // A missing value gives the fallback without an error. A bad value records an error and also
    // returns the fallback, and that error alone keeps the plan from loading. Only digits with an
    // optional fraction pass, so "1.5" is accepted while "-2", "1e3" and ".5" are not, and the
    // upper bound is 3600.
    double Seconds(const QString& section, const QString& key, double fallback)
    {
        const QString text = Value(section, key);
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const double value = text.toDouble(&ok);
        static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
        if (!ok || !plain.match(text).hasMatch() || !std::isfinite(value) || value > 3600) {
            Error(section, key, QStringLiteral("\"%1\" is not a number of seconds from 0 to 3600").arg(text));
            return fallback;
        }
        return value;
    }

    // Parses comma-separated "rail:amperes" pairs, split at each pair's last ":". For example,
    // "+3.3V:5, +12V1:10" gives 5 A on the +3.3V channel and 10 A on +12V1. A pair with a fault is
    // reported and left out, and the remaining pairs are still parsed.
    QList<TStepLoad> Loads(const QString& section)
    {
        QList<TStepLoad> loads;
        const QString text = Value(section, QStringLiteral("Loads"));
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString pair = part.trimmed();
            const int colon = pair.lastIndexOf(QLatin1Char(':'));
            if (colon < 0) {
                Error(section, QStringLiteral("Loads"), QStringLiteral("\"%1\" is not rail:amperes").arg(pair));
                continue;
            }
            const QString rail = pair.left(colon).trimmed();
            const QString amps = pair.mid(colon + 1).trimmed();
            int channel = 0;
            // A rail matches a channel's name or "CH" plus its number, regardless of case, so
            // "ch4" and "CH4" both give channel 4. A channel of 0 means nothing matched.
            for (int c = 1; c <= LoadChannelCount; ++c)
                if (SameName(rail, LoadChannelNames[c]) || SameName(rail, QStringLiteral("CH%1").arg(c)))
                    channel = c;
            if (channel == 0) {
                Error(section, QStringLiteral("Loads"), QStringLiteral("\"%1\" is no load channel (+3.3V, +5V, +5Vstb, "
                                                                       "+12V1 to +12V8, or CH1 to CH11)").arg(rail));
                continue;
            }
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
            if (!digits.match(amps).hasMatch()) {
                Error(section, QStringLiteral("Loads"),
                      QStringLiteral("\"%1\" for %2 is not a whole number of amperes from 0 to 99").arg(amps, rail));
                continue;
            }
            // A channel already in the list is reported, but the pair is still appended; the
            // reported error keeps the plan from loading.
            for (const TStepLoad& l : loads)
                if (l.Channel == channel)
                    Error(section, QStringLiteral("Loads"), QStringLiteral("%1 is loaded twice").arg(rail));
            loads.append({channel, amps.toInt()});
        }
        // Checked after the loop, so a Loads that is blank after trimming yields just this one
        // error.
        if (text.trimmed().isEmpty())
            Error(section, QStringLiteral("Loads"), QStringLiteral("missing (rail:amperes, e.g. +12V1:10)"));
        return loads;
    }

    TIniFile Ini;
    QString File;
    QStringList Errors;
};

} // namespace

// Gives an empty string for a kind not in KindNames.
QString StepKindName(TStepKind kind)
{
    for (const TKindName& k : KindNames)
        if (k.Kind == kind)
            return QString::fromLatin1(k.Name);
    return {};
}

// Names match regardless of case, so "Power_On" reads as power_on.
std::optional<TStepKind> StepKindFromName(const QString& name)
{
    for (const TKindName& k : KindNames)
        if (SameName(name, QString::fromLatin1(k.Name)))
            return k.Kind;
    return std::nullopt;
}

std::optional<TRunKind> StepRun(TStepKind kind)
{
    switch (kind) {
    case TStepKind::CrossLoad: return TRunKind::CrossLoad;
    case TStepKind::Noise: return TRunKind::Noise;
    case TStepKind::Efficiency: return TRunKind::Efficiency;
    case TStepKind::Standby: return TRunKind::Standby;
    default: return std::nullopt;
    }
}

// Built once, on the first call, from FieldRules in table order, which is the order of Field 1..7.
const QStringList& RunFieldKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const TFieldRule& r : FieldRules)
            k << QString::fromLatin1(r.Key);
        return k;
    }();
    return keys;
}

// Returns a single read error when the file is missing, is a folder, cannot be opened or is not
// text. Otherwise it reads the whole plan and returns all value errors together.
TPlanLoad LoadTestPlan(const QString& path)
{
    TPlanLoad result;
    TPlanReader reader(path);
    QFile file(path);
    // isFile is checked first so that a folder is reported as a folder, rather than by the open
    // error text.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        const QString why = QFileInfo::exists(path) ? (QFileInfo(path).isDir() ? QStringLiteral("it is a folder")
                                                                                : file.errorString())
                                                    : QStringLiteral("no such file");
        result.Errors << path + QStringLiteral(": cannot be read: ") + why;
        return result;
    }
    if (const QString notText = reader.Ini.NotTextReason(); !notText.isEmpty()) {
        result.Errors << path + QStringLiteral(": cannot be read: ") + notText;
        return result;
    }
    const QList<TSection> sections = ScanSections(file.readAll());

    TTestPlan plan;
    plan.Path = path;
    // Without a [Plan] Name, the file name minus its last suffix is used, so "plan.v2.ini" gives
    // "plan.v2".
    plan.Name = reader.Value(QStringLiteral("Plan"), QStringLiteral("Name"));
    if (plan.Name.isEmpty())
        plan.Name = QFileInfo(path).completeBaseName();

    static const QRegularExpression stepName(QStringLiteral("^step([0-9]{1,4})$"), QRegularExpression::CaseInsensitiveOption);
    int stepCount = 0;
    QList<int> numbers;
    for (const TSection& s : sections) {
        // A repeated section is reported and skipped, so its step number is never counted twice.
        if (s.Duplicate) {
            reader.Error(s.Name, {}, QStringLiteral("appears twice (only the first is read)"));
            continue;
        }
        if (SameName(s.Name, QStringLiteral("Plan"))) {
            for (const QString& key : s.Keys)
                if (!SameName(key, QStringLiteral("Name")))
                    reader.Error(s.Name, key, QStringLiteral("unknown key (the plan has only Name)"));
            continue;
        }
        const auto m = stepName.match(s.Name);
        if (!m.hasMatch()) {
            reader.Error(s.Name, {}, QStringLiteral("unknown section (sections are [Plan] and [Step1], [Step2], ...)"));
            continue;
        }
        numbers << m.captured(1).toInt();
    }
    // Sorting lets the file list steps in any order. The first number out of place is reported and
    // the check stops. For example, Step1, Step2, Step4 sorts to 1, 2, 4; at index 2 the expected
    // 3 is missing, so [Step4] is reported and stepCount stays 2, and only Step1 and Step2 are
    // read further.
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers[i] != i + 1) {
            reader.Error(QStringLiteral("Step%1").arg(numbers[i]), {},
                         QStringLiteral("follows no [Step%1] (steps are numbered 1, 2, 3, ... without a gap)").arg(i + 1));
            break;
        }
        else
            stepCount = i + 1;
    if (numbers.isEmpty())
        reader.Error({}, {}, QStringLiteral("holds no steps ([Step1], [Step2], ...)"));

    // Steps are read by number, so plan.Steps is in step order whatever order the sections have in
    // the file.
    for (int n = 1; n <= stepCount; ++n) {
        const QString section = QStringLiteral("Step%1").arg(n);
        QStringList keys;
        // The keys scanned for the first section of this name, matched regardless of case, are the
        // ones checked against the kind's allowed list.
        for (const TSection& s : sections)
            if (!s.Duplicate && SameName(s.Name, section))
                keys = s.Keys;
        TPlanStep step;
        step.Number = n;
        const QString kindText = reader.Value(section, QStringLiteral("Kind"));
        const auto kind = StepKindFromName(kindText);
        // A step with a missing or unknown Kind gets no further checks and is not added, since the
        // keys it may take cannot be known.
        if (!kind) {
            QStringList names;
            for (const TKindName& k : KindNames)
                names << QString::fromLatin1(k.Name);
            reader.Error(section, QStringLiteral("Kind"),
                         (kindText.isEmpty() ? QStringLiteral("missing") : QStringLiteral("\"%1\" is unknown").arg(kindText)) +
                             QStringLiteral(" (one of ") + names.join(QStringLiteral(", ")) + QLatin1Char(')'));
            continue;
        }
        step.Kind = *kind;
        const QStringList allowed = KeysOf(step.Kind);
        // Keys compare regardless of case. Each unknown key is reported with the full list the
        // kind takes, for example "unknown key for a power_on step (it takes Kind, Wait)".
        for (const QString& key : keys) {
            bool known = false;
            for (const QString& a : allowed)
                known = known || SameName(a, key);
            if (!known)
                reader.Error(section, key, QStringLiteral("unknown key for a %1 step (it takes %2)")
                                               .arg(StepKindName(step.Kind), allowed.join(QStringLiteral(", "))));
        }
        switch (step.Kind) {
        case TStepKind::PowerOn:
            step.WaitSeconds = reader.Seconds(section, QStringLiteral("Wait"), 5);
            break;
        case TStepKind::LiveCheck:
            step.Loads = reader.Loads(section);
            step.SettleSeconds = reader.Seconds(section, QStringLiteral("Settle"), 2);
            break;
        case TStepKind::PowerOff:
            break;
        // For a run kind, each required field is checked against its rule and, when valid, stored
        // as decimal text in its slot; rails_12V=2, for example, goes to Fields[3]. A missing or
        // bad field or Timeout keeps its default and adds an error.
        default:
            for (const QString& key : RunKeys(step.Kind))
                for (const TFieldRule& r : FieldRules)
                    if (key == QLatin1String(r.Key))
                        if (const auto v = reader.Whole(section, key, r.Min, r.Max, QString::fromLatin1(r.What), true))
                            step.Fields[r.Field - 1] = QString::number(*v);
            if (const auto t = reader.Whole(section, QStringLiteral("Timeout"), 1, 86400, QStringLiteral("seconds"), true))
                step.TimeoutSeconds = *t;
        }
        plan.Steps.push_back(step);
    }
    // The step list is filled even when there are errors, but the plan is handed back only when
    // Errors is empty.
    result.Errors = reader.Errors;
    if (result.Errors.isEmpty())
        result.Plan = plan;
    return result;
}
