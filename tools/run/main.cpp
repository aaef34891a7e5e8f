// tarvik-run: drives the test stand without a window, for line controllers, test-sequencing
// frameworks and unattended runs: a test plan on one unit with its verdict as the exit code,
// the live readings, the calibration upload. See --help.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <csignal>
#include <cstdio>

#include "ProgressLines.h"
#include "RunOptions.h"
#include "StandLine.h"
#include "StopSignals.h"
#include "config/AppSettings.h"
#include "config/LimitsProfile.h"
#include "config/SettingsFile.h"
#include "core/AppPaths.h"
#include "core/ConsoleDialogs.h"
#include "core/OffscreenNotices.h"
#include "core/ProgramState.h"
#include "station/TestPlan.h"

namespace {

TConsoleDialogs* Console = nullptr;

void Say(const QString& text) { Console->Say(text); }

int Usage(const QString& why)
{
    Say(why);
    std::fputs(RunShortUsage, stderr);
    return ExitCannotTest;
}

void PrintHelp()
{
    std::fputs(RunUsageText, stdout);
    std::printf("\nWhere the files of this run lie:\n");
    for (const QString& line : DescribeFileLocations(false))
        std::printf("  %s\n", qPrintable(line));
    const QString shipped = ShippedDataDir();
    std::printf("  Shipped limits, plans and profiles: %s\n", shipped.isEmpty() ? "none found" : qPrintable(shipped));
}

// A plan given by path, or by name in the operator's plans folder, then in the shipped one.
QString FindPlan(const QString& plan)
{
    if (QFileInfo::exists(plan) || plan.contains(u'/'))
        return plan;
    QStringList folders{PlansDir()};
    if (!ShippedDataDir().isEmpty())
        folders << ShippedDataDir() + QStringLiteral("plans/");
    for (const QString& folder : folders)
        for (const QString& name : {plan, plan + QStringLiteral(".ini")})
            if (QFileInfo(folder + name).isFile())
                return folder + name;
    return plan;
}

} // namespace

int main(int argc, char** argv)
{
    // No window: fonts and the PDF report's painting need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DropOffscreenNotices();
    QGuiApplication app(argc, argv);
    TConsoleDialogs console(QStringLiteral("tarvik-run"));
    Console = &console;
    InstallDialogs(&console);
    QLocale::setDefault(QLocale::c());

    const TParsedRunOptions parsed = ParseRunOptions(app.arguments().mid(1));
    if (parsed.Help) {
        PrintHelp();
        return ExitPass;
    }
    if (parsed.Version) {
        std::printf("tarvik-run %s\n", qPrintable(ProgramVersionString()));
        return ExitPass;
    }
    if (!parsed.Error.isEmpty())
        return Usage(parsed.Error);
    const TRunOptions& options = parsed.Options;
    // From here on every message is a progress line (a JSON object with --progress json).
    TProgressLines progress(options.Progress, options.Quiet);
    console.SetSink([&progress](const QString& text) { progress.Message(text); });

    // The program's own folders and settings, as the window finds them.
    VersionString = ProgramVersionString();
    AppDir = ProgramDirectory();
    for (const QString& problem : PrepareUserFolders())
        Say(QStringLiteral("warning: ") + problem);
    if (!options.Settings.isEmpty()) {
        const QFileInfo settings(options.Settings);
        if (!settings.isFile() || !settings.isReadable())
            return Usage(QStringLiteral("cannot read the settings file %1").arg(options.Settings));
        ReadSettingsFile(options.Settings);
    } else {
        ReadSettingsFile();
        const QString problem = SettingsFileProblem();
        if (!problem.isEmpty())
            Say(QStringLiteral("warning: ") + problem);
    }

    // A unit's plan is checked whole before the stand is touched.
    std::optional<TTestPlan> plan;
    if (options.Mode == TRunMode::Plan) {
        const QString planPath = FindPlan(options.Plan);
        if (!QFileInfo(planPath).isFile()) {
            Say(QStringLiteral("no test plan %1 (neither a file nor a plan in %2)").arg(options.Plan, PlansDir()));
            return ExitCannotTest;
        }
        TPlanLoad load = LoadTestPlan(planPath);
        if (!load.Plan) {
            Say(QStringLiteral("the test plan %1 cannot be run:").arg(planPath));
            for (const QString& error : load.Errors)
                Say(QStringLiteral("  ") + error);
            return ExitCannotTest;
        }
        plan = std::move(load.Plan);
        QString why;
        const QString profileName = AppSettings.DutDescription.LimitsProfile.isEmpty()
                                        ? DefaultLimitsProfileName()
                                        : AppSettings.DutDescription.LimitsProfile;
        if (!LoadLimitsProfile(profileName, &why)) {
            Say(QStringLiteral("the limits profile \"%1\" cannot be used: %2").arg(profileName, why));
            return ExitCannotTest;
        }
        // An archive folder that cannot be made would lose the unit's results after its test.
        const QString archive = options.Archive.isEmpty() ? ArchiveDir() : options.Archive;
        if (!QDir().mkpath(archive)) {
            Say(QStringLiteral("cannot create the archive folder %1").arg(archive));
            return ExitCannotWrite;
        }
    }

    bool stopAsked = false;
    TStopSignals stopSignals([&stopAsked](int) { stopAsked = true; });

    const QString device = !options.Stand.isEmpty() ? options.Stand
                         : QStringLiteral("\\\\.\\COM") + QString::number(options.Port.value_or(AppSettings.COMSettings.Port));
    TStandLine line(device, AppSettings.COMSettings.Speed);
    QString why;
    if (!line.Open(&why)) {
        Say(QStringLiteral("cannot open the stand's port %1: %2").arg(line.PortName(), why));
        return ExitCannotTest;
    }
    const auto stopped = [&] {
        line.SwitchOff();
        Say(QStringLiteral("stopped by %1; the unit was switched off")
                .arg(stopSignals.Signal() == SIGINT ? QStringLiteral("Ctrl+C") : QStringLiteral("SIGTERM")));
        return ExitStoppedBase + stopSignals.Signal();
    };
    QString report;
    switch (line.Identify(IdentifyMs, [&stopAsked] { return stopAsked; }, &report)) {
    case TIdentify::Identified:
        break;
    case TIdentify::Silent:
        Say(QStringLiteral("no answer from a stand on %1 within %2 s: is the stand switched on, and is this its port?")
                .arg(line.PortName())
                .arg(IdentifyMs / 1000));
        return ExitCannotTest;
    case TIdentify::Lost:
        Say(QStringLiteral("the line to %1 was lost before the stand answered").arg(line.PortName()));
        return ExitCannotTest;
    case TIdentify::Stopped:
        return stopped();
    }
    progress.Stand(line.PortName(), report);

    Say(QStringLiteral("this build cannot run the stand without its window yet"));
    line.SwitchOff();
    return ExitCannotTest;
}
