// tarvik-report: the judgement, the PDF report, the CSV files and the JSON record of a result
// file, without a window, for production lines that archive every unit. See --help.

#include <QGuiApplication>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <cstdio>

#include "autotests/CompanionRecord.h"
#include "autotests/ResultFile.h"
#include "autotests/ResultStore.h"
#include "core/AppPaths.h"
#include "core/ConsoleDialogs.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/OffscreenNotices.h"
#include "core/ProgramState.h"
#include "report/CsvExport.h"
#include "report/JudgementJson.h"
#include "core/AppSettings.h"
#include "config/LimitsProfile.h"
#include "config/SettingsFile.h"
#include "report/TestReport.h"
#include "report/Verdicts.h"
#include "results/JudgedRecord.h"
#include "results/ResultsDb.h"
#include "graphs/GraphState.h"
#include "core/Fonts.h"

namespace {

// AllPass is also the code for --help, --version and a --db import where every file is in the
// database.
constexpr int AllPass = 0;
constexpr int SomeFail = 1;
// Usage returns this code as well, so every option error exits with 2.
constexpr int CannotJudge = 2;
constexpr int CannotWrite = 3;

// Printed whole to standard output by --help. Usage prints only a two-line summary.
const char* const UsageText =
    "usage: tarvik-report RESULT.dat [options]\n"
    "       tarvik-report --db [FILE.db] RESULT.dat... [--limits PROFILE] [--mains V] [--require LIST]\n"
    "\n"
    "Judges a result file (and its companion record RESULT.json, when it is there) against a\n"
    "limits profile and prints every verdict.\n"
    "\n"
    "  --db [FILE.db]      import the result files given into the results database FILE.db\n"
    "                      (SQLite; created on first use; --db=FILE for a name ending in .dat;\n"
    "                      without FILE the program's own results.db): each unit is judged and\n"
    "                      stored as one record with its items, once: a file imported again\n"
    "                      (same bytes, same record) stores nothing new. One line per file on\n"
    "                      stderr. A file that cannot be judged is stored as an ERROR record; a\n"
    "                      file that cannot be read, or is not a result file at all, is not\n"
    "                      imported. A shared PostgreSQL server instead of a file:\n"
    "                      --db postgresql://USER@HOST[:PORT]/DATABASE, or for a socket\n"
    "                      --db 'postgresql:///DATABASE?host=/socket/folder&user=USER'; the\n"
    "                      password from ~/.pgpass, PGPASSFILE or PGPASSWORD, never here\n"
    "  --pdf FILE          write the report as a PDF test sheet\n"
    "  --csv DIR           write crossload.csv, noise.csv, efficiency.csv, standby.csv into DIR\n"
    "  --json FILE         write the whole judgement as JSON (- for standard output)\n"
    "  --limits PROFILE    judge by this limits profile (a name such as \"ATX 3.x\", or a path)\n"
    "  --mains 115|230     the mains voltage the unit ran at (chooses the 80 PLUS table)\n"
    "  --require LIST      result kinds that must be measured: crossload,noise,efficiency,\n"
    "                      standby,pwrok (default: what the limits profile requires)\n"
    "  --settings FILE     the graphs' colours and scales of this settings.ini\n"
    "  --help, --version\n"
    "\n"
    "Exit codes: 0 every verdict passes; 1 any verdict fails; 2 the input cannot be judged\n"
    "(missing, unreadable, no measurement, a required result kind not measured, a run that was\n"
    "stopped, bad options); 3 an output could not be written. Outputs replace their targets only\n"
    "when complete.\n"
    "With --db, whatever the units' verdicts: 0 every file is in the database (stored now or\n"
    "before); 2 a file was not imported (missing, unreadable, not a result file) or bad options;\n"
    "3 the database could not be opened or refused a record. The highest code met is returned;\n"
    "every other file is still imported.\n";

// Every diagnostic, including the "wrote" notes and warnings, goes to stderr with the tool's name,
// so stdout holds only the verdicts or the JSON.
void Error(const QString& text) { std::fprintf(stderr, "tarvik-report: %s\n", qPrintable(text)); }

// What start-up prepares for judging and painting, with no window: the C locale for anything
// Qt formats, the version, and the configuration of the program directory (the graphs'
// colours, dot shape and size, the DUT description and the auto-testing values the graphs
// are scaled by). A settings.ini that cannot be read as text is said once, as the program does.
void PrepareProgram()
{
    // The global settings, result store and graph state are reset before reading, so the
    // configuration starts from the defaults. main installs the console dialogs before calling
    // this, and sets the program directory to its own temporary folder.
    ResetAppSettings();
    ClearResults();
    ResetGraphState();
    QLocale::setDefault(QLocale::c());
    VersionString = ProgramVersionString();
    AppDir = ProgramDirectory();
    ReadSettingsFile();
    ReadAutoTestSection();
    const QString problem = SettingsFileProblem();
    if (!problem.isEmpty())
        ShowMessageBox(problem, QStringLiteral("Settings"), TDialogIcon::Warning);
}

// Returns CannotJudge so that every caller can simply return Usage(...).
int Usage(const QString& why)
{
    Error(why);
    std::fprintf(stderr, "usage: tarvik-report RESULT.dat [--pdf FILE] [--csv DIR] [--json FILE|-] [--limits PROFILE] "
                         "[--mains 115|230] [--require LIST] [--settings FILE]\n"
                         "       tarvik-report --db [FILE.db] RESULT.dat... (--help tells more)\n");
    return CannotJudge;
}

// The same file, also through links or other spellings of its path.
bool SameFile(const QString& a, const QString& b)
{
    // canonicalFilePath resolves links and "..", but gives an empty string for a missing file. A
    // path that does not exist yet is therefore compared by its cleaned absolute form, e.g.
    // "out/../r.dat" and "r.dat" in the same folder match.
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : QDir::cleanPath(fa.absoluteFilePath());
    const QString cb = fb.exists() ? fb.canonicalFilePath() : QDir::cleanPath(fb.absoluteFilePath());
    return ca == cb;
}

// One line per phase with its outcome and "(required)", then one line per item. The name is padded
// to 28 columns and the value to 10, then the verdict and any note in parentheses. The 80 PLUS
// level, profile, errors, stopped runs and overall outcome follow.
void PrintJudgement(FILE* out, const TJudgement& j)
{
    for (const TJudgedPhase& phase : j.Phases) {
        std::fprintf(out, "%s: %s%s\n", qPrintable(phase.Title), qPrintable(PhaseOutcomeText(phase.Outcome)),
                     phase.Required ? " (required)" : "");
        for (const TJudgedItem& item : phase.Items) {
            QString value = item.TextValue;
            // A text value wins. Otherwise the number is shown with two decimals (11.987 gives
            // "11.99"), and "-" when there is no number.
            if (value.isEmpty())
                value = item.Value ? QString::number(*item.Value, 'f', 2) : QStringLiteral("-");
            std::fprintf(out, "  %-28s %-10s %s%s\n", qPrintable(item.Name), qPrintable(value),
                         qPrintable(VerdictText(item.Verdict)),
                         item.Note.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + item.Note + u')'));
        }
    }
    if (!j.Level.isEmpty())
        std::fprintf(out, "80 PLUS level: %s\n", qPrintable(j.Level));
    std::fprintf(out, "Limits profile: %s\n", qPrintable(j.ProfileName));
    for (const QString& e : j.Errors)
        std::fprintf(out, "Cannot be judged: %s\n", qPrintable(e));
    for (const QString& a : j.Aborted)
        std::fprintf(out, "Stopped: the %s run was not seen to end\n", qPrintable(a));
    std::fprintf(out, "Overall: %s\n", qPrintable(OutcomeText(j.Outcome)));
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString& why)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(path);
    // Unbuffered, so a failed write is not left to commit's flush, whose failure is not reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // errorString describes whichever of open, write or commit failed first, since the && chain
    // stops there.
    why = file.errorString();
    return false;
}

// An empty Limits lets ProfileForJudgement choose the profile. An unset Mains or Require means the
// option was not given.
struct TJudgeOptions {
    QString Limits;
    std::optional<double> Mains;
    std::optional<QStringList> Require;
};

struct TFileJudgement {
    bool Readable = true;       // the file could be opened
    bool NothingRead = false;   // ... and held not one complete block
    QString RecordPath;         // the companion record, when it was read
    std::optional<TJudgement> Judgement;  // none: no limits profile to judge by (said on stderr)
};

// Reads a result file and its companion record into the program's store and judges them.
TFileJudgement JudgeFile(const QString& input, const TJudgeOptions& options)
{
    // A folder or an unopenable file is still judged, with the reason in InputErrors, so the
    // judgement carries it. Only a missing limits profile returns without a judgement.
    TFileJudgement out;
    const QString recordPath = CompanionPath(input);
    TJudgeInput judgeInput;
    judgeInput.Store = &ResultStore;
    judgeInput.Require = options.Require;
    judgeInput.Mains = options.Mains;
    const QFileInfo inputInfo(input);
    // A folder is caught before ReadResultFile, so its reason names it as a folder and not as
    // something that cannot be opened.
    if (inputInfo.isDir()) {
        judgeInput.InputErrors << QStringLiteral("%1 is a folder, not a result file").arg(input);
        out.Readable = false;
    } else {
        const TResultFileReadResult read = ReadResultFile(input);
        if (read.Outcome == TResultFileRead::CannotOpen) {
            judgeInput.InputErrors << QStringLiteral("cannot open %1: %2").arg(input, read.Reason);
            out.Readable = false;
        } else if (read.Outcome == TResultFileRead::Short) {
            // Only a file without even the first complete block counts as having nothing read. A
            // partly short file is judged on its complete blocks.
            out.NothingRead = read.FirstMissingBlock == 0;
            Error(QStringLiteral("warning: %1 is shorter than a result file (%2 bytes); only its complete blocks are used, "
                                 "%3 read as no data")
                      .arg(input)
                      .arg(ResultFileSize)
                      .arg(read.FirstMissingBlock == 0 ? QStringLiteral("everything")
                                                       : MissingBlocksText(read.FirstMissingBlock)));
        }
    }
    judgeInput.Dut = AppSettings.DutDescription;
    // The companion record is looked for only when the result file itself could be read. A missing
    // or unreadable record is a warning, and judging goes on without it.
    if (out.Readable) {
        const TCompanionReadResult record = ReadCompanionRecord(recordPath);
        if (record.Outcome == TCompanionRead::Read) {
            judgeInput.Record = record.Record;
            out.RecordPath = recordPath;
        } else if (record.Outcome == TCompanionRead::Unreadable)
            Error(QStringLiteral("warning: the record %1 cannot be read (%2); what it holds is unknown").arg(recordPath, record.Reason));
        else
            Error(QStringLiteral("note: no record %1; the step count, PWR_OK and mains voltage are unknown").arg(recordPath));
    }
    // The profile may be chosen by the --limits value or by the record. Its failure reason is
    // printed here, and the empty Judgement tells both callers to give up on this file.
    QString profileError;
    const std::optional<TLimitsProfile> profile =
        ProfileForJudgement(options.Limits, judgeInput.Record, QString(), &profileError);
    if (!profile) {
        Error(profileError);
        return out;
    }
    judgeInput.Profile = *profile;
    out.Judgement = JudgeUnit(judgeInput);
    return out;
}

// A shared server named by a PostgreSQL connection address:
// "postgresql://[USER@]HOST[:PORT]/DATABASE", or "postgresql:///DATABASE?host=SOCKET-FOLDER&user=USER&port=PORT".
// Never a password: libpq reads it from ~/.pgpass (or PGPASSFILE) or PGPASSWORD.
bool IsServerAddress(const QString& text)
{
    // Both scheme spellings are accepted, in any letter case.
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<TResultsDbSettings> ServerSettings(const QString& text, QString& why)
{
    // Strict parsing makes a malformed address an error with Qt's reason, instead of a silently
    // repaired URL.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        why = QStringLiteral("\"%1\" is not a server address: %2").arg(text, url.errorString());
        return std::nullopt;
    }
    const QUrlQuery query(url);
    // A password is refused in the user part or as a query item, before anything else is read.
    if (!url.password().isEmpty() || query.hasQueryItem(QStringLiteral("password"))) {
        why = QStringLiteral("no password on the command line: put it in ~/.pgpass (or the file PGPASSFILE names) or PGPASSWORD");
        return std::nullopt;
    }
    TResultsDbSettings settings;
    settings.Driver = QStringLiteral("postgresql");
    settings.Host = url.host(QUrl::FullyDecoded);
    settings.User = url.userName(QUrl::FullyDecoded);
    // 5432 is used when the address gives no port.
    settings.Port = url.port(5432);
    // The path "/runs" becomes "runs". A path such as "/a/b" keeps a slash and is refused below.
    settings.Database = url.path(QUrl::FullyDecoded).mid(1);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            settings.Host = value;
        else if (key == QLatin1String("user"))
            settings.User = value;
        else if (key == QLatin1String("dbname"))
            settings.Database = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            // Non-numeric text and values outside 1..65535 are both refused.
            settings.Port = value.toInt(&ok);
            if (!ok || settings.Port < 1 || settings.Port > 65535) {
                why = QStringLiteral("the port \"%1\" is not a port number").arg(value);
                return std::nullopt;
            }
        } else {
            why = QStringLiteral("the server address has an unknown part \"%1\" (host, port, user and dbname are known)").arg(key);
            return std::nullopt;
        }
    }
    // Checked after the query, since dbname may supply the database when the path gives none.
    if (settings.Database.isEmpty() || settings.Database.contains(u'/')) {
        why = QStringLiteral("the server address \"%1\" names no database").arg(text);
        return std::nullopt;
    }
    return settings;
}

// At most this much of a file takes part in its uid: a whole result file, and a companion
// record far larger than any the program writes.
constexpr qint64 RecordBytesRead = 4 * 1024 * 1024;

// The bytes a unit's uid is made of, up to `most`; empty when the file is not there.
QByteArray Head(const QString& path, qint64 most)
{
    // Gives empty bytes for a path that is missing, not a regular file or cannot be opened. A file
    // with no companion record thus adds nothing to the uid.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(most);
}

// Imports result files into the database, each unit once: a file's record has a uid made of
// its bytes and its companion record's, so importing it again stores nothing new.
int ImportFiles(const QStringList& files, const QString& databasePath, const TJudgeOptions& options)
{
    // A malformed server address ends the import with CannotJudge before any database is opened or
    // any file read.
    TResultsDbSettings settings;
    if (IsServerAddress(databasePath)) {
        QString why;
        const std::optional<TResultsDbSettings> server = ServerSettings(databasePath, why);
        if (!server)
            return Usage(why);
        settings = *server;
    } else {
        settings.SqliteFile = databasePath;
    }
    TResultsDb db(settings);
    // A database that cannot be opened stops the whole import with CannotWrite, and no file is
    // tried.
    try {
        db.Open();
    } catch (const Exception& e) {
        Error(QStringLiteral("%1 (%2)").arg(e.Message, databasePath));
        return CannotWrite;
    }
    // stored counts new records and before counts records already present. refused counts files
    // not imported (code 2), and notStored counts records the database threw on (code 3).
    int stored = 0, before = 0, refused = 0, notStored = 0;
    for (const QString& file : files) {
        const QFileInfo info(file);
        const auto refuse = [&](const QString& why) {
            Error(QStringLiteral("%1: not imported: %2").arg(file, why));
            ++refused;
        };
        if (!info.exists()) {
            refuse(QStringLiteral("no such file"));
            continue;
        }
        if (!info.isFile()) {
            refuse(info.isDir() ? QStringLiteral("a folder, not a result file") : QStringLiteral("not a regular file"));
            continue;
        }
        const TFileJudgement judged = JudgeFile(file, options);
        // Checked before readability because without a profile there is no judgement holding the
        // file's errors.
        if (!judged.Judgement) {
            refuse(QStringLiteral("no limits profile to judge it by"));
            continue;
        }
        // An unreadable file's reason is taken from the judgement's errors, joined with "; ".
        if (!judged.Readable) {
            refuse(judged.Judgement->Errors.join(QStringLiteral("; ")));
            continue;
        }
        if (judged.NothingRead) {
            refuse(QStringLiteral("it holds not one complete block of a result file"));
            continue;
        }
        const TJudgement& judgement = *judged.Judgement;
        TRecordOrigin origin;
        // The uid covers at most one result file's size of the data and RecordBytesRead of the
        // record, so the same bytes give the same uid on every import.
        origin.Uid = ResultFileUid(Head(file, ResultFileSize), Head(CompanionPath(file), RecordBytesRead));
        // The file's modification time, in UTC, is recorded as when the unit was tested.
        origin.When = info.lastModified().toUTC();
        origin.DataFile = info.absoluteFilePath();
        if (!judged.RecordPath.isEmpty())
            origin.RecordFile = QFileInfo(judged.RecordPath).absoluteFilePath();
        TUnitRecord unit = UnitRecordOf(judgement, origin);
        // The file name without its last suffix stands in, e.g. "unit42.dat" gives "unit42" and
        // "a.b.dat" gives "a.b".
        if (unit.Serial.isEmpty()) {
            // Found again by the file it came from.
            unit.Serial = info.completeBaseName();
            Error(QStringLiteral("%1: no serial number in the file or its record; recorded as \"%2\"").arg(file, unit.Serial));
        }
        // Only the log line gets the errors or stopped runs appended. The stored record keeps the
        // plain verdict.
        QString verdict = unit.Verdict;
        if (!judgement.Errors.isEmpty())
            verdict += QStringLiteral(" (%1)").arg(judgement.Errors.join(QStringLiteral("; ")));
        else if (!judgement.Aborted.isEmpty())
            verdict += QStringLiteral(" (not seen to end: %1)").arg(judgement.Aborted.join(QStringLiteral(", ")));
        try {
            // A false result means a record with this uid is already stored.
            if (db.Store(unit)) {
                ++stored;
                Error(QStringLiteral("%1: %2, serial %3: stored").arg(file, verdict, unit.Serial));
            } else {
                ++before;
                Error(QStringLiteral("%1: %2, serial %3: already in the database, not stored again").arg(file, verdict, unit.Serial));
            }
        } catch (const Exception& e) {
            ++notStored;
            Error(QStringLiteral("%1: not stored: %2").arg(file, e.Message));
        }
    }
    // The summary goes to stderr after all files, named by the database path or address as given.
    Error(QStringLiteral("%1: %2 stored, %3 already there, %4 not imported, %5 not stored")
              .arg(databasePath)
              .arg(stored)
              .arg(before)
              .arg(refused)
              .arg(notStored));
    // A refused record outranks a file not imported. The units' own verdicts never change the exit
    // code of an import.
    if (notStored > 0)
        return CannotWrite;
    return refused > 0 ? CannotJudge : AllPass;
}

} // namespace

// main parses the options, guards the inputs against being overwritten and prepares a private
// program directory. It then either imports into the database or judges one file and writes the
// requested outputs. The exit code follows the unit's outcome first.
int main(int argc, char** argv)
{
    // No window: the graphs are painted into images of their own; the offscreen platform gives
    // the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DropOffscreenNotices();
    QGuiApplication app(argc, argv);
    TConsoleDialogs console(QStringLiteral("tarvik-report"));
    InstallDialogs(&console);
    // The program's own name is dropped, and the arguments are then consumed from the front.
    QStringList args = app.arguments().mid(1);
    QString input, pdf, csv, json, settings;
    TJudgeOptions options;
    QStringList inputs;
    bool toDatabase = false;
    QString database;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", UsageText);
            return AllPass;
        }
        if (arg == "--version") {
            std::printf("tarvik-report %s\n", qPrintable(ProgramVersionString()));
            return AllPass;
        }
        // "--db results.db a.dat" takes results.db as the database. "--db a.dat" and "--db
        // --limits X" leave the next argument alone and use the program's own database.
        // "--db=x.dat" allows a name ending in .dat.
        if (arg == QLatin1String("--db") || arg.startsWith(QLatin1String("--db="))) {
            if (toDatabase)
                return Usage(QStringLiteral("--db is given twice"));
            toDatabase = true;
            // The database file: "--db=FILE", or the next argument unless it is an option or a
            // result file; none means the program's own database.
            if (arg.startsWith(QLatin1String("--db="))) {
                database = arg.mid(5);
                if (database.isEmpty())
                    return Usage(QStringLiteral("--db= needs a database file"));
            } else if (!args.isEmpty() && !args.first().startsWith(QLatin1String("--")) &&
                       !args.first().endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) {
                database = args.takeFirst();
            }
            continue;
        }
        // The next argument is taken as the value even when it starts with "--". A later
        // occurrence of an option replaces an earlier one.
        static const QStringList valued = {"--pdf", "--csv", "--json", "--settings", "--limits", "--mains", "--require"};
        if (valued.contains(arg)) {
            if (args.isEmpty())
                return Usage(arg + QStringLiteral(" needs a value"));
            const QString value = args.takeFirst();
            if (value.isEmpty())
                return Usage(arg + QStringLiteral(" needs a value"));
            if (arg == "--pdf")
                pdf = value;
            else if (arg == "--csv")
                csv = value;
            else if (arg == "--json")
                json = value;
            else if (arg == "--settings")
                settings = value;
            else if (arg == "--limits")
                options.Limits = value;
            else if (arg == "--mains") {
                double volts = 0;
                // Any finite voltage from 80 to 300 is accepted, e.g. "120". The text is parsed by
                // the program's own TryStrToFloat.
                if (!TryStrToFloat(value, volts) || !std::isfinite(volts) || volts < 80 || volts > 300)
                    return Usage(QStringLiteral("--mains takes the mains voltage in volts (115 or 230), not \"%1\"").arg(value));
                options.Mains = volts;
            } else {
                QStringList kinds;
                // The list is lowercased, split on commas with empty parts skipped, and each kind
                // trimmed, so "Noise, PWROK" gives noise and pwrok.
                for (const QString& kind : value.toLower().split(u',', Qt::SkipEmptyParts)) {
                    if (!ResultKindNames().contains(kind.trimmed()))
                        return Usage(QStringLiteral("--require: unknown result kind \"%1\" (one of %2)")
                                         .arg(kind, ResultKindNames().join(u',')));
                    kinds << kind.trimmed();
                }
                options.Require = kinds;
            }
        } else if (!arg.startsWith("--")) {
            inputs << arg;
        } else {
            return Usage(QStringLiteral("unknown argument \"%1\"").arg(arg));
        }
    }
    if (inputs.isEmpty())
        return Usage(QStringLiteral("no result file given"));
    if (toDatabase) {
        // With --db, no single-file output may be asked for, since those outputs are made for one
        // file at a time.
        if (!pdf.isEmpty() || !csv.isEmpty() || !json.isEmpty())
            return Usage(QStringLiteral("--db imports result files; --pdf, --csv and --json are made one file at a time"));
        // The program's own database lies where the program keeps it, not in the tool's
        // private folder below.
        if (database.isEmpty()) {
            // The default database's folder is created here, so opening it later does not fail on
            // a missing folder.
            database = ResultsDatabasePath();
            QDir().mkpath(QFileInfo(database).absolutePath());
        }
    } else if (inputs.size() > 1) {
        return Usage(QStringLiteral("one result file at a time (or --db to import several)"));
    }
    // Only this first input, and its companion record, are guarded against being overwritten
    // below.
    input = inputs.first();

    // No output may replace the result file or its record: such an output is refused (and the
    // unit still judged), like an output that cannot be written.
    const QString recordPath = CompanionPath(input);
    bool writeFailed = false;
    // Standard output ("-") and unset outputs are skipped. A clash clears the output, so nothing
    // is written to it, and marks the run as a write failure.
    const auto refuse = [&](QString& output) {
        if (output.isEmpty() || output == QLatin1String("-"))
            return;
        if (SameFile(output, input) || SameFile(output, recordPath)) {
            Error(QStringLiteral("refusing to write %1: it is the input %2").arg(output, SameFile(output, input) ? input : recordPath));
            output.clear();
            writeFailed = true;
        }
    };
    refuse(pdf);
    refuse(json);
    // The four CSV paths are checked one by one. If any would hit the input or its record, the
    // whole CSV output is dropped.
    if (!csv.isEmpty())
        for (const char* name : CsvFileNames) {
            QString path = QDir(csv).filePath(QString::fromLatin1(name));
            refuse(path);
            if (path.isEmpty())
                csv.clear();
        }

    // A program directory of its own: the configuration given (or the defaults), and nothing
    // written beside the tool.
    QTemporaryDir dir;
    if (!settings.isEmpty() && !QFile::copy(settings, dir.filePath("settings.ini"))) {
        Error(QStringLiteral("cannot read %1").arg(settings));
        return CannotJudge;
    }
    // The program directory must point at the temporary folder before PrepareProgram reads its
    // configuration.
    SetAppDirForTests(dir.path());
    RegisterTahoma();
    PrepareProgram();
    // An import prints no verdicts and makes no outputs. Its exit code is the import's own.
    if (toDatabase)
        return ImportFiles(inputs, database, options);

    TFileJudgement judged = JudgeFile(input, options);
    // The missing profile was already reported by JudgeFile.
    if (!judged.Judgement)
        return CannotJudge;
    // A file that could not be read still gets its verdicts printed and its JSON written. CSV and
    // PDF are made only from data that was read.
    const bool readable = judged.Readable;
    const TJudgement& judgement = *judged.Judgement;
    for (const QString& e : judgement.Errors)
        Error(e);

    // The verdicts on standard output, unless the JSON goes there.
    PrintJudgement(json == QLatin1String("-") ? stderr : stdout, judgement);

    // A write failure is remembered, but writing goes on, so the other outputs are still made.
    const auto failed = [&](const QString& path, const QString& why) {
        Error(QStringLiteral("cannot write %1: %2").arg(path, why));
        writeFailed = true;
    };
    if (!json.isEmpty()) {
        const QByteArray bytes = JudgementJson(judgement);
        QString why;
        if (json == QLatin1String("-")) {
            // The JSON goes out raw. A failed flush of stdout counts as a write failure.
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            if (std::fflush(stdout) != 0)
                failed(QStringLiteral("standard output"), QStringLiteral("write error"));
        } else if (!WriteWhole(json, bytes, why)) {
            failed(json, why);
        } else {
            Error(QStringLiteral("wrote %1").arg(json));
        }
    }
    // WriteCsvFiles may throw. Its message is printed, and that counts as a write failure.
    if (readable && !csv.isEmpty()) {
        try {
            if (!QDir().mkpath(csv))
                failed(csv, QStringLiteral("cannot create the folder"));
            else
                for (const QString& name : WriteCsvFiles(csv, ResultStore, judgement.Record))
                    Error(QStringLiteral("wrote %1").arg(QDir(csv).filePath(name)));
        } catch (const Exception& e) {
            Error(e.Message);
            writeFailed = true;
        }
    }
    // The report is stamped with the current time and program version, and the graphs are painted
    // from this judgement.
    if (readable && !pdf.isEmpty()) {
        TReportContent content;
        content.Judgement = judgement;
        content.Date = QDateTime::currentDateTime();
        content.ProgramVersion = ProgramVersionString();
        content.Store = &ResultStore;
        content.Graphs = PaintReportGraphs(&judgement);
        QString why;
        if (!WriteReportPdf(pdf, content, &why))
            failed(pdf, why);
        else
            Error(QStringLiteral("wrote %1").arg(pdf));
    }

    // A failing unit is reported as failing whatever else went wrong.
    if (judgement.Outcome == TOutcome::Fail)
        return SomeFail;
    // Any outcome other than pass or fail, such as errors or a stopped run, is CannotJudge even
    // when every output was written.
    if (judgement.Outcome != TOutcome::Pass)
        return CannotJudge;
    return writeFailed ? CannotWrite : AllPass;
}
