// tarvik-report as a script sees it: a table of result files built here from the documented
// byte offsets (not by our writer), each with its companion record or none, its options, its
// exit code and the verdicts its JSON judgement must hold; outputs that cannot be written or
// would replace the input; the JSON against its schema.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <signal.h>
#include <sys/resource.h>

#include "ReportTool.h"
#include "ResultFileBytes.h"
#include "TestRegistry.h"

using namespace ResultBytes;
using namespace ReportTool;

namespace {

// "phase/measurement" -> its verdict in the JSON judgement.
QString VerdictOf(const QJsonObject& judgement, const QString& path)
{
    // section(u'/', 1) keeps everything after the first slash, so a phase name may not contain a
    // slash but a measurement name may. For example, "pwrok/PWR_OK on delay" gives the phase
    // "pwrok" and the name "PWR_OK on delay".
    const QString phaseName = path.section(u'/', 0, 0), name = path.section(u'/', 1);
    // Phases are scanned in order and the first one with a matching name answers. If that phase
    // lacks the measurement, each value() of the absent key is undefined, so an empty string comes
    // back.
    for (const QJsonValue& phase : judgement.value("phases").toArray())
        if (phase.toObject().value("name").toString() == phaseName)
            return phase.toObject().value("measurements").toObject().value(name).toObject().value("verdict").toString();
    // This text can match no expected verdict, so the comparison in HandBuiltFiles fails and
    // prints what was found.
    return "(no such measurement)";
}

// The schema of the JSON judgement, as the top README shows it.
QJsonObject ReadmeSchema()
{
    // QT_TESTCASE_SOURCEDIR is the folder of this test's source, so the README one level up is
    // found whatever the working directory is.
    QFile readme(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = readme.readAll();
    // Both markers must be present and in this order. Otherwise an empty object comes back, and
    // HandBuiltFiles turns that into a failure instead of skipping the schema check.
    const int begin = text.indexOf("<!-- judgement-schema -->"), end = text.indexOf("<!-- end judgement-schema -->");
    if (begin < 0 || end < begin)
        return {};
    QByteArray block = text.mid(begin, end - begin);
    // Seven is the length of "```json", so the block starts right after the opening fence.
    // lastIndexOf then cuts at the closing fence, leaving only the JSON text.
    block = block.mid(block.indexOf("```json") + 7);
    block = block.left(block.lastIndexOf("```"));
    // JSON that does not parse also yields an empty object, which the same emptiness check in
    // HandBuiltFiles catches.
    return QJsonDocument::fromJson(block).object();
}

// Maps a JSON Schema type name to a test on the value; a name not listed here matches no value at
// all.
bool HasType(const QJsonValue& v, const QString& type)
{
    if (type == "object") return v.isObject();
    if (type == "array") return v.isArray();
    if (type == "string") return v.isString();
    if (type == "boolean") return v.isBool();
    if (type == "null") return v.isNull();
    if (type == "number") return v.isDouble();
    // QJsonValue keeps every number as a double, so "integer" means a double with no fraction: 3.0
    // passes and 3.5 does not.
    if (type == "integer") return v.isDouble() && v.toDouble() == std::floor(v.toDouble());
    return false;
}

// The part of JSON Schema the README's schema uses: type, enum, required, properties,
// additionalProperties (false or a schema), items. The first violation, with its path.
QString Violation(const QJsonValue& v, const QJsonObject& schema, const QString& path)
{
    // The type may be one name or an array of names. A single name is wrapped so both take the
    // same loop, and matching any one name is enough.
    if (schema.contains("type")) {
        const QJsonValue t = schema.value("type");
        bool ok = false;
        for (const QJsonValue& one : t.isArray() ? t.toArray() : QJsonArray{t})
            ok = ok || HasType(v, one.toString());
        if (!ok)
            return path + ": not of type " + QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact);
    }
    // QJsonArray::contains compares whole JSON values, so the number 1 and the string "1" are
    // different entries.
    if (schema.contains("enum") && !schema.value("enum").toArray().contains(v))
        return path + ": " + v.toVariant().toString() + " is not one of the allowed values";
    // Required keys are all checked before any property, so a missing key is reported even when
    // another key would also be wrong.
    if (v.isObject()) {
        const QJsonObject o = v.toObject(), properties = schema.value("properties").toObject();
        for (const QJsonValue& key : schema.value("required").toArray())
            if (!o.contains(key.toString()))
                return path + ": missing " + key.toString();
        // QJsonObject iterates its keys in sorted order, so for a bad object the reason reported
        // is the one under the first key in that order. A key with its own schema is checked
        // recursively with /key added to the path. Other keys are refused when
        // additionalProperties is false, checked against it when it is a schema, and accepted
        // otherwise.
        for (auto it = o.begin(); it != o.end(); ++it) {
            QString why;
            if (properties.contains(it.key()))
                why = Violation(it.value(), properties.value(it.key()).toObject(), path + "/" + it.key());
            else if (schema.value("additionalProperties").isBool() && !schema.value("additionalProperties").toBool())
                why = path + ": unexpected key " + it.key();
            else if (schema.value("additionalProperties").isObject())
                why = Violation(it.value(), schema.value("additionalProperties").toObject(), path + "/" + it.key());
            // The first non-empty reason ends the search; keys after it are not examined.
            if (!why.isEmpty())
                return why;
        }
    }
    // Each element is checked against items with its index added to the path, giving paths such as
    // /phases/2/name.
    if (v.isArray() && schema.contains("items"))
        for (int i = 0; i < v.toArray().size(); ++i)
            if (const QString why = Violation(v.toArray()[i], schema.value("items").toObject(), path + "/" + QString::number(i));
                !why.isEmpty())
                return why;
    // An empty string means the value meets the schema.
    return QString();
}

} // namespace

// Runs the report tool as a separate process on files written into one temporary folder. All test
// functions and rows share that folder, so each test removes or overwrites what an earlier one
// left there.
class ReportToolTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Returns the path of the written file, which the tests then pass on the tool's command line.
    QString Write(const QString& name, const QByteArray& bytes) { return WriteTestFile(Dir, name, bytes); }

private slots:
    // Each row sets up one run of the tool. An empty outcome means only the exit code is checked,
    // for runs refused before any judgement is written.
    void HandBuiltFiles_data()
    {
        QTest::addColumn<QByteArray>("file");     // empty with a path in "input": that path
        QTest::addColumn<QByteArray>("record");   // the companion record; empty = none
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("verdicts");  // "phase/measurement=verdict"
        QTest::addColumn<QString>("input");

        // The unchanged good file; each block below alters only the bytes its rows are about.
        const QByteArray good = GoodFile();
        const QStringList none;
        // The last two verdicts show what a good file alone leaves unjudged: PWR_OK needs a
        // record, and +12V2 reads as not measured.
        QTest::newRow("a good unit, no record") << good << QByteArray() << none << 0 << "PASS"
                                                << QStringList{"crossload/+12V1 deviation=PASS", "efficiency/80 PLUS level=PASS",
                                                               "pwrok/PWR_OK on delay=not measured",
                                                               "crossload/+12V2 deviation=not measured"}
                                                << QString();
        QTest::newRow("an empty file") << QByteArray("") << QByteArray() << none << 2 << "ERROR" << QStringList() << QString();
        QTest::newRow("a text file") << QByteArray("unit 42 passed\n") << QByteArray() << none << 2 << "ERROR" << QStringList()
                                     << QString();
        // An input given by path is read where it stands and is never copied into the folder.
        QTest::newRow("/dev/zero") << QByteArray() << QByteArray() << none << 2 << "ERROR" << QStringList() << "/dev/zero";
        QTest::newRow("a missing file") << QByteArray() << QByteArray() << none << 2 << "ERROR" << QStringList()
                                        << "/nonexistent/unit.dat";
        {
            // A full-size file of quiet NaNs: every float in the first 1056000 bytes, the first
            // float of each of the 200 eight-byte thermal entries, and both floats of each of the
            // 200 standby entries.
            QByteArray nan(FileSize, '\0');
            const float q = std::numeric_limits<float>::quiet_NaN();
            for (qint64 at = 0; at < 1056000; at += 4)
                PutFloat(nan, at, q);
            for (int s = 0; s < 200; ++s) {
                PutFloat(nan, ThermalOffset + 8 * s, q);
                PutFloat(nan, StandbyOffset + 8 * s, q);
                PutFloat(nan, StandbyOffset + 8 * s + 4, q);
            }
            // NaNs are not measurements, so nothing is measured and the tool cannot judge the
            // unit, giving exit 2.
            QTest::newRow("every value NaN") << nan << QByteArray() << none << 2 << "ERROR" << QStringList() << QString();
        }
        // Cut 100 bytes past offset 1056000, the noise block is only partly present, so +5V ripple
        // is not measured and the run is an error.
        QTest::newRow("short of the required noise block")
            << good.left(1056000 + 100) << QByteArray() << none << 2 << "ERROR" << QStringList{"noise/+5V ripple=not measured"}
            << QString();
        {
            QByteArray f = good;
            // Against the 12 V nominal, 12.6 V is exactly +5.00 %, the boundary, and passes. The
            // 12.61 V below is (12.61 - 12) / 12 = +5.083 % and fails.
            PutFloat(f, CrossLoadOffset(4, 11999), 12.6f);
            QTest::newRow("+12V1 at +5.00 % passes") << f << QByteArray() << none << 0 << "PASS"
                                                     << QStringList{"crossload/+12V1 deviation=PASS"} << QString();
            // This overwrites the same point in f, so the next row differs from the one above only
            // here.
            PutFloat(f, CrossLoadOffset(4, 11999), 12.61f);
            QTest::newRow("+12V1 at +5.08 % fails") << f << QByteArray() << none << 1 << "FAIL"
                                                    << QStringList{"crossload/+12V1 deviation=FAIL"} << QString();
        }
        {
            QByteArray f = good;
            // 11.16 V is -7 % of 12 V. That is beyond the default -5 %, but within the -7 % that
            // ATX 3.x allows +12V1, whether ATX 3.x is chosen by --limits or named in the record.
            PutFloat(f, CrossLoadOffset(4, 0), 11.16f);  // -7 %
            QTest::newRow("+12V1 at -7 %: ATX 2.x fails") << f << QByteArray() << none << 1 << "FAIL"
                                                          << QStringList{"crossload/+12V1 deviation=FAIL"} << QString();
            QTest::newRow("+12V1 at -7 %: ATX 3.x passes") << f << QByteArray() << QStringList{"--limits", "ATX 3.x"} << 0
                                                           << "PASS" << QStringList{"crossload/+12V1 deviation=PASS"} << QString();
            QTest::newRow("the record names ATX 3.x") << f << Record({{"limits_profile", "ATX 3.x"}}) << none << 0 << "PASS"
                                                      << QStringList{"crossload/+12V1 deviation=PASS"} << QString();
            // 11.15 V is -7.083 %, just past the ATX 3.x limit.
            PutFloat(f, CrossLoadOffset(4, 0), 11.15f);
            QTest::newRow("+12V1 at -7.08 %: ATX 3.x fails") << f << QByteArray() << QStringList{"--limits", "ATX 3.x"} << 1
                                                             << "FAIL" << QStringList{"crossload/+12V1 deviation=FAIL"} << QString();
        }
        {
            QByteArray f = good;
            // The first and last +5V points both read 0.00 V. This counts as a dead rail at -100
            // %, not as an unread one, so it fails.
            PutFloat(f, CrossLoadOffset(2, 0), 0.0f);
            PutFloat(f, CrossLoadOffset(2, 11999), 0.0f);
            QTest::newRow("a dead +5V rail at 0.00 V") << f << QByteArray() << none << 1 << "FAIL"
                                                       << QStringList{"crossload/+5V deviation=FAIL"} << QString();
        }
        {
            QByteArray f = good;
            // Ripple words are in millivolts: 50 is at the +3.3V limit and passes, while 51 is
            // over it.
            PutWord(f, NoiseOffset(1, 0), 50);
            QTest::newRow("+3.3V ripple at 50 mV") << f << QByteArray() << none << 0 << "PASS"
                                                   << QStringList{"noise/+3.3V ripple=PASS"} << QString();
            PutWord(f, NoiseOffset(1, 0), 51);
            QTest::newRow("+3.3V ripple at 51 mV") << f << QByteArray() << none << 1 << "FAIL"
                                                   << QStringList{"noise/+3.3V ripple=FAIL"} << QString();
            // +3.3V goes back within its limit, so the +12V1 ripple of 121 mV, one over its 120 mV
            // limit, is the only failure.
            PutWord(f, NoiseOffset(1, 0), 20);
            PutWord(f, NoiseOffset(4, 0), 121);
            QTest::newRow("+12V1 ripple at 121 mV") << f << QByteArray() << none << 1 << "FAIL"
                                                    << QStringList{"noise/+12V1 ripple=FAIL"} << QString();
        }
        {
            // A run of 50 steps: 10 % is step 4, 20 % step 9, 50 % step 24, 100 % step 49.
            QByteArray f = good;
            // Clears 400 bytes, two per step for 200 steps, so only the four steps Step sets below
            // are measured.
            std::memset(f.data() + RatiosOffset, 0, 400);
            Step(f, 4, 95, 85);
            Step(f, 9, 95, 90);
            Step(f, 24, 96, 92);
            Step(f, 49, 98, 89);
            // The record's step count of 50 puts steps 4, 9, 24 and 49 at 10, 20, 50 and 100 %
            // load.
            QTest::newRow("a run of 50 steps, with its record") << f << Record(EfficiencySteps(50)) << none << 0 << "PASS"
                                                                 << QStringList{"efficiency/Efficiency at 50 % load=PASS",
                                                                                "efficiency/80 PLUS level=PASS"}
                                                                 << QString();
            // Without the record, the same steps sit at 2.5, 5, 12.5 and 25 % of a 200-step axis.
            // Nothing is then measured at 100 %, so that point and the level fail.
            QTest::newRow("a run of 50 steps read as 200 without its record")
                << f << QByteArray() << none << 1 << "FAIL"
                << QStringList{"efficiency/Efficiency at 100 % load=FAIL", "efficiency/80 PLUS level=FAIL"} << QString();
        }
        {
            // Stopped at 70 %: steps up to 139 of 200.
            QByteArray f = good;
            std::memset(f.data() + RatiosOffset, 0, 400);
            // Steps 0 to 139 are measured, and step 139 is 140 / 200 = 70 %. The 100 % points are
            // missing in a run that stopped, so they fail instead of reading as not measured.
            for (int s = 0; s < 140; ++s)
                Step(f, s, 95, 92);
            QTest::newRow("a run stopped at 70 %") << f << Record(EfficiencySteps(200)) << none << 1 << "FAIL"
                                                   << QStringList{"efficiency/Efficiency at 100 % load=FAIL",
                                                                  "efficiency/Power factor at 100 % load=FAIL",
                                                                  "efficiency/80 PLUS level=FAIL"}
                                                   << QString();
        }
        {
            QByteArray f = good;
            // Sets the byte this row takes as the power factor, in hundredths, at the 10, 20, 50
            // and 100 % steps of a 200-step run.
            for (int s : {19, 39, 99, 199})
                f[RatiosOffset + 2 * s] = char(50);
            // A power factor of 0.50 fails the check at 50 % load, and with it any 80 PLUS level.
            QTest::newRow("power factor 0.50") << f << QByteArray() << none << 1 << "FAIL"
                                               << QStringList{"efficiency/Power factor at 50 % load=FAIL",
                                                              "efficiency/80 PLUS level=FAIL"}
                                               << QString();
            // 0.90 at the same steps is enough to pass.
            for (int s : {19, 39, 99, 199})
                f[RatiosOffset + 2 * s] = char(90);
            QTest::newRow("power factor 0.90") << f << QByteArray() << none << 0 << "PASS"
                                               << QStringList{"efficiency/Power factor at 100 % load=PASS"} << QString();
        }
        // Only the efficiency table changes; the good file still meets a level under the 230 V
        // table.
        QTest::newRow("--mains 230 takes the 230 V table") << good << QByteArray() << QStringList{"--mains", "230"} << 0 << "PASS"
                                                           << QStringList{"efficiency/80 PLUS level=PASS"} << QString();
        // 300 ms lies inside the ATX 2.x window that reaches 500 ms, but beyond the 250 ms that
        // ATX 3.x allows.
        QTest::newRow("PWR_OK 300 ms: ATX 2.x passes") << good << Record({{"pwr_ok_on_ms", 300}}) << none << 0 << "PASS"
                                                       << QStringList{"pwrok/PWR_OK on delay=PASS"} << QString();
        QTest::newRow("PWR_OK 300 ms: ATX 3.x fails") << good << Record({{"pwr_ok_on_ms", 300}})
                                                      << QStringList{"--limits", "ATX 3.x"} << 1 << "FAIL"
                                                      << QStringList{"pwrok/PWR_OK on delay=FAIL"} << QString();
        // -11.0 V is 8.3 % off the -12 V nominal and passes. -13.4 V below is 11.7 % off and
        // fails.
        QTest::newRow("-12V live reading at -11.0 V") << good << Record({{"minus12_voltage_v", -11.0}}) << none << 0 << "PASS"
                                                      << QStringList{"crossload/-12V deviation=PASS"} << QString();
        QTest::newRow("-12V live reading at -13.4 V") << good << Record({{"minus12_voltage_v", -13.4}}) << none << 1 << "FAIL"
                                                      << QStringList{"crossload/-12V deviation=FAIL"} << QString();
        // A record that does not parse is ignored instead of failing the run, so PWR_OK stays not
        // measured.
        QTest::newRow("an unreadable record is no record") << good << QByteArray("{not json") << none << 0 << "PASS"
                                                           << QStringList{"pwrok/PWR_OK on delay=not measured"} << QString();
        // --require turns a required result that is not measured into exit 2, while the JSON
        // judgement is still written.
        QTest::newRow("--require pwrok without a record") << good << QByteArray() << QStringList{"--require", "pwrok"} << 2
                                                          << "ERROR" << QStringList{"pwrok/PWR_OK on delay=not measured"}
                                                          << QString();
        {
            QByteArray f = good;
            // Zeroes all 200 eight-byte standby entries, so the file stays whole but the standby
            // run is unread.
            std::memset(f.data() + StandbyOffset, 0, 1600);
            QTest::newRow("--require standby of a missing block") << f << QByteArray()
                                                                  << QStringList{"--require", "crossload,standby"} << 2 << "ERROR"
                                                                  << QStringList{"standby/+5Vstb run deviation=not measured"}
                                                                  << QString();
            // The file is cut one eight-byte entry into the standby block. A judgement with
            // outcome ERROR is still written.
            QTest::newRow("a short file with --require standby") << good.left(StandbyOffset + 8) << QByteArray()
                                                                 << QStringList{"--require", "standby"} << 2 << "ERROR"
                                                                 << QStringList() << QString();
        }
        {
            QByteArray f = good;
            // Entry 20 reads 4.5 V (-10 % of 5 V) at 3 A. Above the rated 2.5 A the point is left
            // out, so the run passes.
            PutFloat(f, StandbyOffset + 8 * 20, 4.5f);  // -10 % at 3 A: beyond the rated 2.5 A
            PutFloat(f, StandbyOffset + 8 * 20 + 4, 3.0f);
            QTest::newRow("+5Vstb beyond its rated current is not judged") << f << QByteArray() << none << 0 << "PASS"
                                                                           << QStringList{"standby/+5Vstb run deviation=PASS"}
                                                                           << QString();
            // Entry 21 reads 4.7 V (-6 %) at exactly the rated 2.5 A. It is judged, and it fails.
            PutFloat(f, StandbyOffset + 8 * 21, 4.7f);  // -6 % at 2.5 A
            PutFloat(f, StandbyOffset + 8 * 21 + 4, 2.5f);
            QTest::newRow("+5Vstb -6 % at its rated current") << f << QByteArray() << none << 1 << "FAIL"
                                                              << QStringList{"standby/+5Vstb run deviation=FAIL"} << QString();
        }
        // A noise run whose record shows a start and no end makes the outcome ABORTED with exit 2.
        QTest::newRow("a run seen to start and not to end")
            << good << Record({{"runs", QJsonObject{{"noise", QJsonObject{{"start", "2026-12-01T10:00:00.000Z"}}}}}}) << none << 2
            << "ABORTED" << QStringList() << QString();
        // An unknown profile name, a --mains value that is no voltage, or an unknown --require
        // kind stops the tool with exit 2 before any JSON is written, hence the empty outcome.
        QTest::newRow("a limits profile that does not exist") << good << QByteArray() << QStringList{"--limits", "ATX 9"} << 2 << ""
                                                              << QStringList() << QString();
        QTest::newRow("--mains that is no voltage") << good << QByteArray() << QStringList{"--mains", "EU"} << 2 << ""
                                                    << QStringList() << QString();
        QTest::newRow("a bad option") << good << QByteArray() << QStringList{"--require", "everything"} << 2 << "" << QStringList()
                                      << QString();
    }
    // Writes the row's input and record as unit.dat and unit.json, then runs the tool. It checks
    // the exit code and, when an outcome is expected, the outcome, the JSON's fit to the README
    // schema and each listed verdict.
    void HandBuiltFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, outcome);
        QFETCH(QStringList, verdicts);
        QFETCH(QString, input);
        QVERIFY(Dir.isValid());
        // A unit.json left by an earlier row would otherwise be read as this row's record.
        QDir(Dir.path()).remove("unit.json");
        if (input.isEmpty())
            input = Write("unit.dat", file);
        if (!record.isEmpty())
            Write("unit.json", record);
        // "-" sends the JSON to standard output, where it is parsed below.
        const TToolRun run = RunTool(QStringList{input, "--json", "-"} + options);
        // On a mismatch, the tool's standard error is printed with the exit code.
        QVERIFY2(run.ExitCode == exitCode, qPrintable(QString("exit %1\n%2").arg(run.ExitCode).arg(run.Stderr)));
        if (outcome.isEmpty())
            return;
        QJsonParseError error{};
        const QJsonObject judgement = QJsonDocument::fromJson(run.Stdout, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + "\n" + run.Stdout));
        QCOMPARE(judgement.value("outcome").toString(), outcome);
        // Every judgement follows the schema the README gives.
        const QJsonObject schema = ReadmeSchema();
        QVERIFY(!schema.isEmpty());
        // The path starts empty, so a reason reads like "/phases/0: missing name".
        const QString violation = Violation(judgement, schema, "");
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
        // Whole "path=verdict" strings are compared, so a failure shows the expected and the found
        // verdict side by side.
        for (const QString& expected : verdicts)
            QCOMPARE(expected.section(u'=', 0, 0) + "=" + VerdictOf(judgement, expected.section(u'=', 0, 0)), expected);
    }

    // A PDF that cannot be written whole (a file-size limit stands for a full disk): exit 3, no
    // word of success, the report that was there before untouched.
    void AFailedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("limit");  // bytes a file may grow to
        // The PDF is cut both early and late, at 2000 and 200000 bytes, so an incomplete file of
        // either size must not replace the old one.
        QTest::newRow("PDF") << "--pdf" << 2000;
        QTest::newRow("PDF, cut late") << "--pdf" << 200000;
        QTest::newRow("JSON") << "--json" << 2000;
        QTest::newRow("CSV") << "--csv" << 100;
    }
    void AFailedWriteKeepsTheOldFile()
    {
        QFETCH(QString, option);
        QFETCH(int, limit);
        const QString input = Write("unit.dat", GoodFile());
        QDir(Dir.path()).remove("unit.json");
        QDir(Dir.path()).mkpath("csv-out");
        // For CSV the target is a folder, and the old report is crossload.csv, one of the files
        // written into it. For the other options the old report is the output file itself.
        QString output = Write(option == "--csv" ? "csv-out/crossload.csv" : "old-output", QByteArray("the good report of yesterday"));
        const QString target = option == "--csv" ? Dir.filePath("csv-out") : output;
        // The last argument is the number of bytes any file the tool writes may grow to.
        const TToolRun run = RunTool({input, option, target}, limit);
        QVERIFY2(run.ExitCode == 3, qPrintable(QString("exit %1\n%2").arg(run.ExitCode).arg(run.Stderr)));
        // "annot write" matches the message whether or not it starts with a capital, and the
        // message must also name the file.
        QVERIFY2(run.Stderr.contains("annot write") && run.Stderr.contains(QFileInfo(output).fileName()), qPrintable(run.Stderr));
        QVERIFY(!run.Stderr.contains("wrote "));
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the good report of yesterday"));
        // Nothing of the attempt is left beside it.
        const QFileInfo old(output);
        // filter() keeps every name containing the old file's name, hidden files included. A
        // single match means no partial or temporary file named after it is left behind.
        QCOMPARE(old.dir().entryList(QDir::Files | QDir::Hidden).filter(old.fileName()).size(), 1);
    }

    // A failing unit stays failing when its output cannot be written.
    void AFailWinsOverAFailedWrite()
    {
        QByteArray f = GoodFile();
        // 51 mV on +3.3V is one over its 50 mV limit, so the unit fails.
        PutWord(f, NoiseOffset(1, 0), 51);
        const QString input = Write("unit.dat", f);
        QDir(Dir.path()).remove("unit.json");
        // The 2000-byte limit cuts the PDF, a failed write that on its own gives exit 3.
        const TToolRun run = RunTool({input, "--pdf", Dir.filePath("unit.pdf")}, 2000);
        // Exit 1 shows the failing verdict ranks ahead of the failed write.
        QCOMPARE(run.ExitCode, 1);
        QVERIFY(run.Stderr.contains("cannot write"));
    }

    void AnOutputThatIsTheInputIsRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("target");  // relative to the folder
        QTest::newRow("--pdf over the result file") << "--pdf" << "unit.dat";
        QTest::newRow("--json over the result file") << "--json" << "unit.dat";
        QTest::newRow("--json over its record") << "--json" << "unit.json";
        // This names the input through a folder and "..", so only resolved paths reveal that it is
        // the input.
        QTest::newRow("--pdf through another spelling") << "--pdf" << "./sub/../unit.dat";
    }
    void AnOutputThatIsTheInputIsRefused()
    {
        QFETCH(QString, option);
        QFETCH(QString, target);
        // The sub folder is created so that "./sub/../unit.dat" resolves to the input.
        QDir(Dir.path()).mkpath("sub");
        const QByteArray good = GoodFile();
        const QString input = Write("unit.dat", good);
        const QByteArray record = Record({{"pwr_ok_on_ms", 200}});
        Write("unit.json", record);
        // The output points at the input file or its record. The tool must refuse with exit 3, and
        // both files must stay byte for byte as they were.
        const TToolRun run = RunTool({input, option, Dir.path() + "/" + target});
        QVERIFY2(run.ExitCode == 3, qPrintable(QString("exit %1\n%2").arg(run.ExitCode).arg(run.Stderr)));
        QVERIFY2(run.Stderr.contains("refusing to write"), qPrintable(run.Stderr));
        QFile dat(input), json(Dir.filePath("unit.json"));
        QVERIFY(dat.open(QIODevice::ReadOnly) && json.open(QIODevice::ReadOnly));
        QVERIFY(dat.readAll() == good);
        QCOMPARE(json.readAll(), record);
    }

    void HelpAndVersion()
    {
        TToolRun run = RunTool({"--help"});
        QCOMPARE(run.ExitCode, 0);
        // The help text must mention each of these options and the exit codes.
        for (const char* word : {"--require", "--json", "--limits", "--mains", "--db", "Exit codes"})
            QVERIFY2(run.Stdout.contains(word), word);
        run = RunTool({"--version"});
        QCOMPARE(run.ExitCode, 0);
        // The version output begins with the program name and a space.
        QVERIFY(run.Stdout.startsWith("tarvik-report "));
    }
};

TARVIK_TEST(ReportToolTest)
#include "ReportToolTest.moc"
