#pragma once
// A limits profile: every limit the verdicts of a unit use, kept as an INI file the operator can
// edit beside the DUT profiles ("ATX 2.x.ini", "ATX 3.x.ini" ship with the program). One loader
// reads it; the verdicts, the report, the command-line tool and the window all take their
// limits from the record it gives.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/Definitions.h"

// Whether the product has a rail: a present rail with no measurement fails, a rail the product
// lacks is not judged, an optional one is judged only when it was measured.
enum class TRailPresence { Present, Absent, Optional };

struct TRailLimits {
    QString Name;                   // "+3.3V" ... "+12V8", "-12V"
    TRailPresence Presence = TRailPresence::Present;
    double Nominal = 0;             // V (negative for -12V)
    double TolerancePlus = 5;       // % above nominal that passes
    double ToleranceMinus = 5;      // % below nominal that passes
    double Ripple = 50;             // mV
};

// 80 PLUS tables by mains: 115 V internal, 230 V EU internal, chosen by the mains voltage
// measured (below 180 V, or unknown, the 115 V table), or not judged at all.
enum class TEfficiencyTable { Internal115V, Internal230VEU, ByMains, None };

constexpr int RailCount = 12;  // the eleven load channels, then -12V

struct TLimitsProfile {
    QString Name = QStringLiteral("ATX 2.x");
    QString Path;  // the file it was read from; empty for the built-in limits
    // The result kinds a unit cannot be judged without: "crossload", "noise", "efficiency",
    // "standby", "pwrok".
    QStringList Required = {QStringLiteral("crossload"), QStringLiteral("noise"), QStringLiteral("efficiency")};
    std::array<TRailLimits, RailCount> Rails;  // index 0..10 = channels 1..11, 11 = -12V
    int PwrOkMinMs = 100;
    int PwrOkMaxMs = 500;
    TEfficiencyTable Table = TEfficiencyTable::ByMains;
    QString MinimumLevel = QStringLiteral("Standard");
    double MinPowerFactor = 0.90;
    QList<double> PowerFactorLoads = {50, 100};  // % of full load
    double StandbyTolerancePlus = 5;
    double StandbyToleranceMinus = 5;
    double StandbyRatedCurrent = 2.5;  // A

    TLimitsProfile();  // the "ATX 2.x" limits
};

// The result kinds a profile or --require may name.
const QStringList& ResultKindNames();

// The folder of the operator's own limits profiles (beside the program, or in the user's
// configuration folder when installed).
QString LimitsProfileDir();

// Where profiles are looked for, in order: the operator's folder, then the shipped one (which
// the program reads in place when it runs from the build folder).
QStringList LimitsProfileFolders();

// The profile `nameOrPath` names: a path to an INI file, or a name looked up as NAME.ini in
// LimitsProfileFolders(), the operator's first. Nothing when it cannot be found or read; `error`
// says why. Keys a file leaves out keep the "ATX 2.x" values.
std::optional<TLimitsProfile> LoadLimitsProfile(const QString& nameOrPath, QString* error = nullptr);

// The names of the profiles in LimitsProfileFolders(), sorted, each once.
QStringList LimitsProfileNames();

// The name of the profile used when neither the record nor the operator names one.
QString DefaultLimitsProfileName();
