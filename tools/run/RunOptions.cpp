/*
 * Turns tarvik-run's command line into a TRunOptions or an error text, and holds the long and
 * short usage texts. ParseRunOptions reads the arguments left to right. --help and --version end
 * parsing at once, flags set a mode or Quiet, and each valued option takes the next argument as
 * its value, checked where a range or a set of words applies. Only after all arguments are read
 * are the combinations checked: one way to name the stand, one mode, unit options only in the unit
 * mode, and a plan and a serial when no other mode is chosen.
 */
#include "RunOptions.h"

const char* const RunUsageText =
    "usage: tarvik-run [--stand DEVICE | --port N] --plan PLAN --serial SN [options]\n"
    "       tarvik-run [--stand DEVICE | --port N] --live [--seconds N] [options]\n"
    "       tarvik-run [--stand DEVICE | --port N] --calibrate [options]\n"
    "\n"
    "Drives the test stand without a window: runs a test plan on one unit and exits with its\n"
    "verdict, prints the live readings, or uploads the calibration constants.\n"
    "\n"
    "The stand:\n"
    "  --stand DEVICE      the stand's serial device (/dev/ttyUSB0, a simulator's /dev/pts/N)\n"
    "  --port N            the port as the settings name it: COM<N>, the program's dev/COM<N>\n"
    "                      link or /dev/ttyS<N-1>; without --stand and --port, the settings'\n"
    "                      [Connection] Port. The speed is always the settings' Speed.\n"
    "  --settings FILE     read this settings.ini instead of the program's own (the port, the\n"
    "                      speed, the DUT, its limits profile, the calibration constants, the\n"
    "                      station); nothing is written to it\n"
    "\n"
    "A unit (the default mode):\n"
    "  --plan PLAN         the test plan: a path, or the name of a plan in the plans folder\n"
    "                      (\"example\" for plans/example.ini)\n"
    "  --serial SN         the unit's serial number (names its archive files)\n"
    "  --operator NAME     who tests (default: the settings' [Station] Operator)\n"
    "  --archive DIR       where the unit's .dat, .json, .judgement.json and .pdf go (default:\n"
    "                      the program's archive folder); made when missing\n"
    "  --json FILE|-       also write the unit's JSON judgement to FILE (- for standard output)\n"
    "\n"
    "Also:\n"
    "  --live              print the live readings as CSV lines, one per poll, each rail with\n"
    "                      its PASS or FAIL against the settings' limits\n"
    "  --seconds N         with --live: stop after N seconds (default: until Ctrl+C)\n"
    "  --calibrate         upload the settings' calibration constants to the stand, 50 ms apart\n"
    "                      as the settings dialog does\n"
    "\n"
    "Progress (on stderr):\n"
    "  --progress text     one line per event (the default): a step started, a run's progress\n"
    "                      every few seconds with the time left, each judged item's verdict\n"
    "  --progress json     the same events as one JSON object per line (see the README of\n"
    "                      tools/run)\n"
    "  --quiet             no progress lines; errors are still printed\n"
    "  --help, --version\n"
    "\n"
    "Exit codes:\n"
    "  0    the unit passed (--live, --calibrate: done)\n"
    "  1    the unit failed\n"
    "  2    could not test: bad options, a plan that cannot be used, no stand on the port or no\n"
    "       answer from it within 5 seconds, the line lost during the plan (what was received\n"
    "       is kept in the archive)\n"
    "  3    a result could not be written (the archive, --json); a failing unit stays 1\n"
    "  130  stopped by Ctrl+C, 143 stopped by SIGTERM: the plan stops between frames, the unit\n"
    "       is switched off, and what was received is archived as a stopped unit\n";

const char* const RunShortUsage =
    "usage: tarvik-run [--stand DEVICE | --port N] --plan PLAN --serial SN [--operator NAME] [--archive DIR]\n"
    "                  [--json FILE|-] [--settings FILE] [--quiet] [--progress text|json]\n"
    "       tarvik-run [--stand DEVICE | --port N] --live [--seconds N] | --calibrate (--help tells more)\n";

namespace {

// Accepts only a base-10 whole number within lo..hi. A leading "+" is refused even though toInt
// would take it, so "+3" fails while "3" passes. Text that does not convert, such as "3x" or an
// empty string, fails too.
bool TakeWholeNumber(const QString& text, int lo, int hi, int& out)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < lo || value > hi || text.startsWith(u'+'))
        return false;
    out = value;
    return true;
}

} // namespace

TParsedRunOptions ParseRunOptions(QStringList args)
{
    TParsedRunOptions parsed;
    TRunOptions& o = parsed.Options;
    // Stores the error and returns the whole struct, so any check can end parsing with return
    // fail(...); the options read so far stay in it.
    const auto fail = [&](const QString& why) {
        parsed.Error = why;
        return parsed;
    };
    bool live = false, calibrate = false;
    // The option names given so far. They feed the duplicate check, and later the check that no
    // unit option came with --live or --calibrate.
    QStringList seen;
    static const QStringList valued = {"--stand", "--port",    "--plan",     "--serial",  "--operator",
                                       "--archive", "--json",  "--settings", "--progress", "--seconds"};
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // Help and version return before any later argument is read, but an error in an earlier
        // argument still wins: "--bogus --help" fails as an unknown option.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.Help = true;
            return parsed;
        }
        if (arg == QLatin1String("--version")) {
            parsed.Version = true;
            return parsed;
        }
        // Checked before the flags, so "--live --live" fails as given twice, just as a repeated
        // valued option does.
        if (seen.contains(arg))
            return fail(arg + QStringLiteral(" is given twice"));
        seen << arg;
        if (arg == QLatin1String("--live")) {
            live = true;
            continue;
        }
        if (arg == QLatin1String("--calibrate")) {
            calibrate = true;
            continue;
        }
        if (arg == QLatin1String("--quiet")) {
            o.Quiet = true;
            continue;
        }
        // No positional arguments exist, so anything else fails: "-x" as an unknown option, "foo"
        // as an unexpected argument.
        if (!valued.contains(arg))
            return fail(arg.startsWith(u'-') ? QStringLiteral("unknown option \"%1\"").arg(arg)
                                             : QStringLiteral("unexpected argument \"%1\"").arg(arg));
        // An option's value may itself begin with "-" ("--json -", a serial number "-12"),
        // but never be missing or empty.
        if (args.isEmpty() || args.first().isEmpty())
            return fail(arg + QStringLiteral(" needs a value"));
        const QString value = args.takeFirst();
        if (arg == QLatin1String("--stand")) {
            o.Stand = value;
        } else if (arg == QLatin1String("--port")) {
            int n = 0;
            // Ports 1 to 255: "3" sets Port 3, while "0", "256" and "+3" fail.
            if (!TakeWholeNumber(value, 1, 255, n))
                return fail(QStringLiteral("--port takes a port number from 1 to 255, not \"%1\"").arg(value));
            o.Port = n;
        } else if (arg == QLatin1String("--plan")) {
            o.Plan = value;
        } else if (arg == QLatin1String("--serial")) {
            // A serial made only of spaces is refused, but the value that is kept is not trimmed.
            if (value.trimmed().isEmpty())
                return fail(QStringLiteral("--serial needs a serial number"));
            o.Serial = value;
        } else if (arg == QLatin1String("--operator")) {
            o.Operator = value;
        } else if (arg == QLatin1String("--archive")) {
            o.Archive = value;
        } else if (arg == QLatin1String("--json")) {
            o.Json = value;
        } else if (arg == QLatin1String("--settings")) {
            o.Settings = value;
        } else if (arg == QLatin1String("--progress")) {
            if (value == QLatin1String("text"))
                o.Progress = TProgressFormat::Text;
            else if (value == QLatin1String("json"))
                o.Progress = TProgressFormat::Json;
            else
                return fail(QStringLiteral("--progress is \"text\" or \"json\", not \"%1\"").arg(value));
        } else if (arg == QLatin1String("--seconds")) {
            int n = 0;
            // 24 * 3600 = 86400 seconds, the upper bound named in the message.
            if (!TakeWholeNumber(value, 1, 24 * 3600, n))
                return fail(QStringLiteral("--seconds takes a whole number of seconds from 1 to 86400, not \"%1\"").arg(value));
            o.Seconds = n;
        }
    }
    // A Port of 0 means it was not given, since a given port is at least 1.
    if (!o.Stand.isEmpty() && o.Port)
        return fail(QStringLiteral("--stand and --port both name the stand; give one"));
    if (live && calibrate)
        return fail(QStringLiteral("--live and --calibrate are two things; one at a time"));
    const QStringList unitOptions = {"--plan", "--serial", "--operator", "--archive", "--json"};
    // In these modes a plan and a serial are not required. Instead, any unit option seen fails,
    // e.g. "--live --serial 5".
    if (live || calibrate) {
        o.Mode = live ? TRunMode::Live : TRunMode::Calibrate;
        for (const QString& option : unitOptions)
            if (seen.contains(option))
                return fail(QStringLiteral("%1 belongs to a unit's plan, not to %2")
                                .arg(option, live ? QStringLiteral("--live") : QStringLiteral("--calibrate")));
        // --seconds with --calibrate fails here; without either mode, the check below catches it.
        if (o.Seconds && !live)
            return fail(QStringLiteral("--seconds goes with --live"));
        return parsed;
    }
    // Neither mode flag was given here, so --seconds has no mode to go with, and both a plan and a
    // serial are required.
    if (o.Seconds)
        return fail(QStringLiteral("--seconds goes with --live"));
    if (o.Plan.isEmpty())
        return fail(QStringLiteral("no test plan given (--plan)"));
    if (o.Serial.isEmpty())
        return fail(QStringLiteral("no serial number given (--serial)"));
    return parsed;
}
