/*
 * Loads a limits profile from an INI file and lists the profiles on offer. LoadLimitsProfile
 * resolves a name or a path against the operator's folder and then the shipped one, and checks
 * that the file opens. It then starts from the built-in "ATX 2.x" record and overwrites each limit
 * the file gives. A private reader wraps TIniFile, converts numbers and keeps only the first value
 * it cannot understand. When the reading ends with such a value, the whole load fails, so a
 * profile is taken either entirely or not at all.
 */
#include "config/LimitsProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "config/IniFile.h"
#include "core/AppPaths.h"
#include "core/Conversions.h"
#include "core/ProgramState.h"

namespace {

const QString ProfileSection = QStringLiteral("Profile");

// Reads the keys of one file, remembering the first value that is not understood.
class TProfileReader {
public:
    explicit TProfileReader(const QString& path) : Ini(path) {}

    // An absent key or an empty value leaves `value` as it was. Text that converts to infinity or
    // NaN is refused like text that is no number.
    void Number(const QString& section, const QString& key, double& value)
    {
        const QString text = Ini.ReadString(section, key, QString());
        if (text.isEmpty())
            return;
        double x = 0;
        if (TryStrToFloat(text, x) && std::isfinite(x))
            value = x;
        else
            Bad(section, key, text);
    }
    // Read as a real and then rounded half away from zero, so "150.5" gives 151. Because `x`
    // starts at the current value, an absent key leaves it unchanged.
    void Integer(const QString& section, const QString& key, int& value)
    {
        double x = value;
        Number(section, key, x);
        value = static_cast<int>(std::lround(x));
    }
    QString Text(const QString& section, const QString& key, const QString& fallback)
    {
        return Ini.ReadString(section, key, fallback);
    }
    // Only the first problem is kept; later ones are dropped, so the message names the first bad
    // key, e.g. "[+5V] Ripple=abc is not understood".
    void Bad(const QString& section, const QString& key, const QString& text)
    {
        if (Error.isEmpty())
            Error = QStringLiteral("[%1] %2=%3 is not understood").arg(section, key, text);
    }

    TIniFile Ini;
    QString Error;
};

// Empty items and blank-only items are dropped: "crossload, , noise," gives the two items
// "crossload" and "noise".
QStringList SplitList(const QString& text)
{
    QStringList items;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

} // namespace

TLimitsProfile::TLimitsProfile()
{
    // Rail slot k-1 holds load channel k, whose name and nominal voltage come from tables indexed
    // from 1.
    for (int k = 1; k <= LoadChannelCount; ++k) {
        TRailLimits& rail = Rails[k - 1];
        rail.Name = LoadChannelNames[k];
        rail.Nominal = std::round(NominalVoltage[k] * 1000.0) / 1000;  // 3.3, not 3.2999999
        // Channels 1 to 3 default to 50 mV of ripple, the others to 120 mV.
        rail.Ripple = k <= 3 ? 50 : 120;
        // One +12V rail is always there; the others are judged when the stand measured them.
        rail.Presence = k <= 4 ? TRailPresence::Present : TRailPresence::Optional;
    }
    // The slot after the load channels is not filled by the loop above and is set up here as the
    // -12V rail, with ±10 %.
    TRailLimits& minus12 = Rails[RailCount - 1];
    minus12.Name = QStringLiteral("-12V");
    minus12.Nominal = -12;
    minus12.TolerancePlus = minus12.ToleranceMinus = 10;
    minus12.Ripple = 120;
    minus12.Presence = TRailPresence::Optional;
}

const QStringList& ResultKindNames()
{
    static const QStringList names = {QStringLiteral("crossload"), QStringLiteral("noise"), QStringLiteral("efficiency"),
                                      QStringLiteral("standby"), QStringLiteral("pwrok")};
    return names;
}

QString LimitsProfileDir() { return LimitsDir(); }

QStringList LimitsProfileFolders()
{
    QStringList folders = {LimitsProfileDir()};
    const QString shipped = ShippedDataDir();
    if (!shipped.isEmpty()) {
        const QString shippedLimits = shipped + QStringLiteral("limits/");
        // The shipped folder is added only when it resolves to a different absolute path, so a run
        // from the build folder, where the two are the same folder, does not search it twice.
        if (QFileInfo(shippedLimits).absoluteFilePath() != QFileInfo(folders.first()).absoluteFilePath())
            folders << shippedLimits;
    }
    return folders;
}

QString DefaultLimitsProfileName() { return QStringLiteral("ATX 2.x"); }

QStringList LimitsProfileNames()
{
    QStringList names;
    // Names are the file names without their last suffix ("ATX 3.x.ini" gives "ATX 3.x"). A name
    // found in both folders is listed once.
    for (const QString& folder : LimitsProfileFolders())
        for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
            if (!names.contains(file.completeBaseName()))
                names << file.completeBaseName();
    names.sort();
    return names;
}

std::optional<TLimitsProfile> LoadLimitsProfile(const QString& nameOrPath, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<TLimitsProfile> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (nameOrPath.trimmed().isEmpty())
        return fail(QStringLiteral("no limits profile named"));
    QString path = nameOrPath;
    const QStringList folders = LimitsProfileFolders();
    // The text is first tried as a path; when it is no file, each folder is tried in order as
    // NAME.ini, and the loop stops at the first that exists.
    for (int n = 0; n < folders.size() && !QFileInfo(path).isFile(); ++n)
        path = folders[n] + nameOrPath + QStringLiteral(".ini");
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("limits profile \"%1\" not found (looked in %2)")
                        .arg(nameOrPath, folders.join(QLatin1String(" and "))));
    // An existing file that cannot be opened would otherwise read as all defaults through TIniFile
    // and pass silently as the built-in limits.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read limits profile %1: %2").arg(path, probe.errorString()));
    probe.close();

    TLimitsProfile profile;
    profile.Path = info.absoluteFilePath();
    TProfileReader r(profile.Path);
    profile.Name = r.Text(ProfileSection, QStringLiteral("Name"), info.completeBaseName());
    // "\x01" tells an absent key from an empty one. An absent key keeps the default list, while
    // "Required=" yields an empty list.
    const QString required = r.Text(ProfileSection, QStringLiteral("Required"), QStringLiteral("\x01"));
    if (required != QStringLiteral("\x01")) {
        // Lowercased so that "Noise" matches. Any unknown kind reports the whole value.
        profile.Required = SplitList(required.toLower());
        for (const QString& kind : profile.Required)
            if (!ResultKindNames().contains(kind))
                r.Bad(ProfileSection, QStringLiteral("Required"), required);
    }
    for (TRailLimits& rail : profile.Rails) {
        // Each rail's keys are read from the section named after the rail, e.g. "[+3.3V]".
        // "Present" takes yes, no or optional in any letter case.
        const QString presence = r.Text(rail.Name, QStringLiteral("Present"), QString()).toLower();
        if (presence == QLatin1String("yes"))
            rail.Presence = TRailPresence::Present;
        else if (presence == QLatin1String("no"))
            rail.Presence = TRailPresence::Absent;
        else if (presence == QLatin1String("optional"))
            rail.Presence = TRailPresence::Optional;
        else if (!presence.isEmpty())
            r.Bad(rail.Name, QStringLiteral("Present"), presence);
        r.Number(rail.Name, QStringLiteral("Nominal"), rail.Nominal);
        r.Number(rail.Name, QStringLiteral("TolerancePlus"), rail.TolerancePlus);
        r.Number(rail.Name, QStringLiteral("ToleranceMinus"), rail.ToleranceMinus);
        r.Number(rail.Name, QStringLiteral("Ripple"), rail.Ripple);
        // A nominal of zero, given in the file, is reported as not understood.
        if (rail.Nominal == 0)
            r.Bad(rail.Name, QStringLiteral("Nominal"), QStringLiteral("0"));
    }
    const QString pwrOk = QStringLiteral("PWR_OK");
    r.Integer(pwrOk, QStringLiteral("MinMs"), profile.PwrOkMinMs);
    r.Integer(pwrOk, QStringLiteral("MaxMs"), profile.PwrOkMaxMs);

    const QString efficiency = QStringLiteral("Efficiency");
    // The table name is matched without regard to letter case. An absent key keeps the ByMains
    // default.
    const QString table = r.Text(efficiency, QStringLiteral("Table"), QString()).toLower();
    if (table == QLatin1String("115"))
        profile.Table = TEfficiencyTable::Internal115V;
    else if (table == QLatin1String("230"))
        profile.Table = TEfficiencyTable::Internal230VEU;
    else if (table == QLatin1String("auto"))
        profile.Table = TEfficiencyTable::ByMains;
    else if (table == QLatin1String("none"))
        profile.Table = TEfficiencyTable::None;
    else if (!table.isEmpty())
        r.Bad(efficiency, QStringLiteral("Table"), table);
    // The level name is taken as written and is not checked here.
    profile.MinimumLevel = r.Text(efficiency, QStringLiteral("MinimumLevel"), profile.MinimumLevel);
    r.Number(efficiency, QStringLiteral("MinPowerFactor"), profile.MinPowerFactor);
    const QString loads = r.Text(efficiency, QStringLiteral("PowerFactorLoads"), QStringLiteral("\x01"));
    // A present key replaces the default loads entirely. Each item must lie in (0, 100], so "0,
    // 50" fails and "Loads=" leaves no loads.
    if (loads != QStringLiteral("\x01")) {
        profile.PowerFactorLoads.clear();
        for (const QString& item : SplitList(loads)) {
            double load = 0;
            if (TryStrToFloat(item, load) && load > 0 && load <= 100)
                profile.PowerFactorLoads << load;
            else
                r.Bad(efficiency, QStringLiteral("PowerFactorLoads"), loads);
        }
    }
    const QString standby = QStringLiteral("+5Vstb run");
    r.Number(standby, QStringLiteral("TolerancePlus"), profile.StandbyTolerancePlus);
    r.Number(standby, QStringLiteral("ToleranceMinus"), profile.StandbyToleranceMinus);
    r.Number(standby, QStringLiteral("RatedCurrent"), profile.StandbyRatedCurrent);
    // The reading goes on after a bad key, but any recorded problem fails the load with the file's
    // absolute path.
    if (!r.Error.isEmpty())
        return fail(QStringLiteral("limits profile %1: %2").arg(profile.Path, r.Error));
    return profile;
}
