#pragma once
// The command line of tarvik-run: what to do (run a plan on a unit, print the live readings,
// upload the calibration), on which stand, and where its results go.

#include <QString>
#include <QStringList>
#include <optional>

// The exit codes a script reads.
constexpr int ExitPass = 0;         // the unit passed
constexpr int ExitFail = 1;         // the unit failed
constexpr int ExitCannotTest = 2;   // no stand, a bad plan or option, the line lost
constexpr int ExitCannotWrite = 3;  // a result could not be written
// Stopped by Ctrl+C or SIGTERM: 128 + the signal's number, as a shell reports a program the
// signal ended (130 for Ctrl+C, 143 for SIGTERM); the unit was switched off first.
constexpr int ExitStoppedBase = 128;

enum class TRunMode { Plan, Live, Calibrate };
enum class TProgressFormat { Text, Json };

struct TRunOptions {
    TRunMode Mode = TRunMode::Plan;
    QString Stand;               // --stand: a device path; empty = --port or the settings' port
    std::optional<int> Port;     // --port N: "COM<N>" as the settings name it
    QString Plan;                // a path, or the name of a plan in the plans folder
    QString Serial;
    std::optional<QString> Operator;
    QString Archive;             // empty: the program's archive folder
    QString Json;                // empty: none; "-": standard output
    QString Settings;            // empty: the program's settings.ini
    bool Quiet = false;
    TProgressFormat Progress = TProgressFormat::Text;
    std::optional<int> Seconds;  // --live: how long; none = until stopped
};

struct TParsedRunOptions {
    TRunOptions Options;
    bool Help = false;
    bool Version = false;
    QString Error;  // why the command line cannot be used; empty when it can
};

// The arguments after the program's name.
TParsedRunOptions ParseRunOptions(QStringList args);

// --help: every option, the modes, the exit codes, the progress lines.
extern const char* const RunUsageText;
// The two lines printed after a bad command line.
extern const char* const RunShortUsage;
