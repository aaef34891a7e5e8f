// tarvik-run: drives the test stand without a window, for line controllers, test-sequencing
// frameworks and unattended runs: a test plan on one unit with its verdict as the exit code,
// the live readings, the calibration upload. See --help.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <csignal>
#include <cstdio>

#include "ProgressLines.h"
#include "LiveCsv.h"
#include "RunOptions.h"
#include "StandLine.h"
#include "StopSignals.h"
#include "UnitRun.h"
#include "autotests/ResultStore.h"
#include "autotests/StandRunControls.h"
#include "config/AutoTestFields.h"
#include "config/Calibration.h"
#include "core/AppSettings.h"
#include "config/LimitsProfile.h"
#include "config/SettingsFile.h"
#include "core/AppPaths.h"
#include "core/ConsoleDialogs.h"
#include "core/OffscreenNotices.h"
#include "core/Definitions.h"
#include "core/LogFile.h"
#include "core/ProgramState.h"
#include "station/StandRoutines.h"
#include "station/TestPlan.h"
#include "station/UnitEnd.h"
#include "report/TestReport.h"
#include "core/Fonts.h"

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
    // The report's "Tahoma", as the window and tarvik-report have it.
    RegisterTahoma();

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
    const QString settingsPath = options.Settings.isEmpty() ? SettingsFilePath() : options.Settings;
    if (!options.Settings.isEmpty()) {
        const QFileInfo settings(options.Settings);
        if (!settings.isFile() || !settings.isReadable())
            return Usage(QStringLiteral("cannot read the settings file %1").arg(options.Settings));
    } else if (const QString problem = SettingsFileProblem(); !problem.isEmpty()) {
        Say(QStringLiteral("warning: ") + problem);
    }
    // As the window starts: no results, the settings with the front panel's auto-testing
    // fields, the stand's error table, the log when logging is on.
    ClearResults();
    ReadSettingsFile(settingsPath);
    ReadAutoTestParams(settingsPath);
    BuildDeviceErrorTable();
    if (AppSettings.WriteLog)
        OpenLog();
    if (options.Operator)
        AppSettings.Operator = *options.Operator;

    // A unit's plan is checked whole before the stand is touched.
    std::optional<TTestPlan> plan;
    std::optional<TLimitsProfile> profile;
    TStationPlaces places = StationPlacesFromSettings();
    if (!options.Archive.isEmpty())
        places.ArchiveFolder = options.Archive;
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
        profile = LoadLimitsProfile(profileName, &why);
        if (!profile) {
            Say(QStringLiteral("the limits profile \"%1\" cannot be used: %2").arg(profileName, why));
            return ExitCannotTest;
        }
        // An archive folder that cannot be made would lose the unit's results after its test.
        if (!QDir().mkpath(places.ArchiveFolder)) {
            Say(QStringLiteral("cannot create the archive folder %1").arg(places.ArchiveFolder));
            return ExitCannotWrite;
        }
    }

    // Ctrl+C and SIGTERM: a unit's plan stops at once; anything else ends at its next look.
    bool stopAsked = false;
    TUnitRunner* runner = nullptr;
    TStopSignals stopSignals([&stopAsked, &runner](int signal) {
        stopAsked = true;
        if (runner)
            runner->Stop(signal);
    });
    const auto signalName = [&stopSignals] {
        return stopSignals.Signal() == SIGINT ? QStringLiteral("Ctrl+C") : QStringLiteral("SIGTERM");
    };

    TStandLine line;
    const QString device = !options.Stand.isEmpty() ? options.Stand
                         : QStringLiteral("\\\\.\\COM") + QString::number(options.Port.value_or(AppSettings.COMSettings.Port));
    QString why;
    if (!line.Open(device, &why)) {
        Say(QStringLiteral("cannot open the stand's port %1: %2").arg(line.PortName(), why));
        return ExitCannotTest;
    }
    const auto stopped = [&] {
        line.SwitchOff();
        Say(QStringLiteral("stopped by %1; the unit was switched off").arg(signalName()));
        return ExitStoppedBase + stopSignals.Signal();
    };
    switch (line.Identify(IdentifyMs, [&stopAsked] { return stopAsked; })) {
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
    progress.Stand(line.PortName(), TStandLine::Report());
    line.StartPolling();

    if (options.Mode == TRunMode::Calibrate) {
        UploadCalibration();
        if (!TStandLine::Up())
            return ExitCannotTest;  // the link said how far the upload got
        if (stopAsked)
            return stopped();
        line.SwitchOff();
        Say(QStringLiteral("the calibration constants of %1 were uploaded (%2 registers)")
                .arg(settingsPath)
                .arg(CalibrationUploadOrder.size()));
        return ExitPass;
    }

    if (options.Mode == TRunMode::Live) {
        // One line per poll, from the first complete set of readings on.
        std::printf("%s\n", qPrintable(LiveCsvHeader()));
        std::fflush(stdout);
        QElapsedTimer clock;
        const int pollMs = AppSettings.GVTimeout > 0 ? AppSettings.GVTimeout : 100;
        while (!stopAsked && TStandLine::Up()) {
            WaitProcessingEvents(pollMs);
            if (!ChannelReadings.Minus12Reported)
                continue;
            if (!clock.isValid())
                clock.start();
            std::printf("%s\n", qPrintable(LiveCsvLine(clock.elapsed() / 1000.0, ChannelReadings)));
            if (std::fflush(stdout) != 0)
                return ExitCannotWrite;
            if (options.Seconds && clock.elapsed() >= *options.Seconds * 1000)
                break;
        }
        if (stopAsked)
            return stopped();
        if (!TStandLine::Up()) {
            Say(QStringLiteral("the line to %1 was lost").arg(line.PortName()));
            return ExitCannotTest;
        }
        return ExitPass;
    }

    // A unit: the plan through the station's executor with the same routines as the window's,
    // its end through the station's own end of a unit.
    TUnitEnd unitEnd(places);
    // The PDF report's graphs, painted from the results without a window.
    unitEnd.Graphs = [](const TJudgement& judgement) { return PaintReportGraphs(&judgement); };
    if (!unitEnd.ReadyForNext(&why)) {
        Say(QStringLiteral("an earlier unit waits to be archived: ") + why);
        line.SwitchOff();
        return ExitCannotWrite;
    }
    // The run's progress line, as the window's status bar would show it.
    QString runStatus;
    StandRunControls.ShowStatus = [&runStatus](const QString& text) { runStatus = text; };
    TStationRoutines routines = StandStationRoutines();
    routines.RunProgressText = [&runStatus] { return runStatus; };

    TUnitRunSetup setup;
    setup.Plan = *plan;
    setup.Profile = *profile;
    setup.Serial = options.Serial;
    setup.Json = options.Json;
    setup.FinishUnit = [&](const TPlanResult& result) {
        TFinishedUnit unit;
        unit.Serial = options.Serial;
        unit.PlanName = plan->Name;
        unit.Plan = result;
        return unitEnd.Finish(unit);
    };
    TUnitRunner unitRunner(setup, routines, progress);
    runner = &unitRunner;
    const int code = stopAsked ? (unitRunner.Stop(stopSignals.Signal()), unitRunner.Run()) : unitRunner.Run();
    runner = nullptr;
    StandRunControls = {};
    // What was sent last (the unit switched off) leaves before the port closes.
    line.Flush();
    return code;
}
