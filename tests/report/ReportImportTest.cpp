// tarvik-report --db as a script sees it: hand-made result files (from the documented byte
// offsets) imported into an SQLite results database, each unit once however often it is
// imported; a file that cannot be judged as an ERROR record, a file that is not a result file
// refused; the exit codes with several files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "ReportTool.h"
#include "TestRegistry.h"
#include "results/ResultsDb.h"

using namespace ReportTool;

namespace {
// A passing unit's companion record: who tested it where, and when its cross-load run ran.
QByteArray PassingRecord()
{
    return Record({{"serial_number", "PSU-0001"},
                   {"model", "VX-650"},
                   {"station", "LINE1-A"},
                   {"operator", "anna"},
                   {"runs", QJsonObject{{"crossload", QJsonObject{{"start", "2026-12-01T09:00:00.000Z"},
                                                                 {"end", "2026-12-01T09:12:30.000Z"}}}}}});
}

QByteArray FailingFile()
{
    QByteArray file = GoodFile();
    PutFloat(file, CrossLoadOffset(4, 11999), 12.61f);  // +12V1 at +5.08 %
    return file;
}

const TRecordItem* FindItem(const TUnitRecord& unit, const QString& item, const QString& rail)
{
    for (const TRecordItem& i : unit.Items)
        if (i.Item == item && i.Rail == rail)
            return &i;
    return nullptr;
}
} // namespace

class ReportImportTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString Write(const QString& name, const QByteArray& bytes) { return WriteTestFile(Dir, name, bytes); }

    std::vector<TUnitRecord> Stored(const QString& database)
    {
        TResultsDbSettings settings;
        settings.SqliteFile = database;
        TResultsDb db(settings);
        db.Open();
        std::vector<TUnitRecord> units;
        for (const TUnitSummary& summary : db.Units(TResultsFilter()))
            units.push_back(*db.Unit(summary.Uid));
        std::sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.Serial < b.Serial; });
        return units;
    }

private slots:
    void init() { QDir(Dir.path()).removeRecursively(), QDir().mkpath(Dir.path()); }

    void ImportsEachUnitOnce()
    {
        const QString good = Write("good.dat", GoodFile());
        QVERIFY(!Write("good.json", PassingRecord()).isEmpty());
        const QString failing = Write("failing.dat", FailingFile());
        const QString blank = Write("blank.dat", QByteArray(FileSize, '\0'));  // nothing measured
        const QString text = Write("notes.dat", "unit 42 passed\n");
        const QString missing = Dir.filePath("missing.dat");
        const QString database = Dir.filePath("results.db");
        const QStringList arguments{"--db", database, good, failing, blank, text, missing};

        const TToolRun first = RunTool(arguments);
        QCOMPARE(first.ExitCode, 2);  // two files were not imported
        QVERIFY2(first.Stderr.contains(text + ": not imported"), qPrintable(first.Stderr));
        QVERIFY2(first.Stderr.contains(missing + ": not imported: no such file"), qPrintable(first.Stderr));
        QVERIFY2(first.Stderr.contains(good + ": PASS, serial PSU-0001: stored"), qPrintable(first.Stderr));
        std::vector<TUnitRecord> units = Stored(database);
        QCOMPARE(units.size(), size_t(3));

        // Sorted by serial: the good unit's, the failing unit's (from its DUT block, having no
        // record), the blank file's (named after it).
        const TUnitRecord& error = units[2];
        QCOMPARE(error.Serial, QString("blank"));
        QCOMPARE(error.Verdict, QString("ERROR"));
        QCOMPARE(error.Started, QFileInfo(blank).lastModified().toUTC());
        // Its items are kept, none with a value.
        const TRecordItem* unmeasured = FindItem(error, "deviation", "+12V1");
        QVERIFY(unmeasured && !unmeasured->Value);

        const TUnitRecord& passed = units[0];
        QCOMPARE(passed.Serial, QString("PSU-0001"));
        QCOMPARE(passed.Verdict, QString("PASS"));
        QCOMPARE(passed.Model, QString("VX-650"));
        QCOMPARE(passed.Vendor, QString("Voltaic"));
        QCOMPARE(passed.Station, QString("LINE1-A"));
        QCOMPARE(passed.Operator, QString("anna"));
        QCOMPARE(passed.LimitsProfile, QString("ATX 2.x"));
        QCOMPARE(passed.Started, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc()));
        QCOMPARE(passed.Ended, QDateTime(QDate(2026, 12, 1), QTime(9, 12, 30), QTimeZone::utc()));
        QCOMPARE(passed.DataFile, QFileInfo(good).absoluteFilePath());
        QCOMPARE(passed.RecordFile, Dir.filePath("good.json"));
        QVERIFY(passed.Uid.startsWith("file-"));
        const TRecordItem* rail = FindItem(passed, "deviation", "+12V1");
        QVERIFY(rail && rail->Value);
        QCOMPARE(*rail->Value, 0.0);
        QCOMPARE(rail->Lower, std::optional<double>(-5));
        QCOMPARE(rail->Upper, std::optional<double>(5));
        QCOMPARE(rail->Verdict, QString("PASS"));
        const TRecordItem* efficiency = FindItem(passed, "efficiency_50", "");
        QVERIFY(efficiency && efficiency->Value);
        QCOMPARE(*efficiency->Value, 92.0);
        QVERIFY(FindItem(passed, "ripple", "+5V"));
        QCOMPARE(FindItem(passed, "deviation", "+12V2")->Verdict, QString("NOT_MEASURED"));

        const TUnitRecord& failed = units[1];
        QCOMPARE(failed.Serial, QString("SN0042"));
        QCOMPARE(failed.Verdict, QString("FAIL"));
        QCOMPARE(failed.RecordFile, QString());
        QCOMPARE(FindItem(failed, "deviation", "+12V1")->Verdict, QString("FAIL"));
        QCOMPARE(failed.Items.size(), passed.Items.size());

        // Again, and a copy of the good unit under another name: nothing new.
        QVERIFY(QFile::copy(good, Dir.filePath("copy.dat")) && QFile::copy(Dir.filePath("good.json"), Dir.filePath("copy.json")));
        const TToolRun second = RunTool(QStringList(arguments) << Dir.filePath("copy.dat"));
        QCOMPARE(second.ExitCode, 2);
        QCOMPARE(second.Stderr.count("already in the database, not stored again"), 4);
        QVERIFY2(!second.Stderr.contains(": stored"), qPrintable(second.Stderr));
        QCOMPARE(Stored(database).size(), size_t(3));

        // The same result file with another record is another test of the unit.
        QVERIFY(!Write("good.json", Record({{"serial_number", "PSU-0001"}, {"station", "LINE1-B"}})).isEmpty());
        const TToolRun third = RunTool({"--db", database, good});
        QCOMPARE(third.ExitCode, 0);
        QCOMPARE(Stored(database).size(), size_t(4));
    }

    // Without a file, the program's own database: beside a copy of the tool that may write its
    // folder, results.db there.
    void TheProgramsOwnDatabase()
    {
        const QString tool = Dir.filePath("tarvik-report");
        QVERIFY(QFile::copy(TARVIK_REPORT, tool));
        const QString good = Write("good.dat", GoodFile());
        QProcess run;
        run.start(tool, {"--db", good});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(Stored(Dir.filePath("results.db")).size(), size_t(1));
    }

    void ExitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");  // "@name" is a file of this folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("every file stored") << QStringList{"--db", "@r.db", "@good.dat", "@failing.dat"} << 0 << 2 << ": stored";
        QTest::newRow("--db=FILE") << QStringList{"--db=@r.db", "@good.dat"} << 0 << 1 << ": stored";
        QTest::newRow("a missing file among them")
            << QStringList{"--db", "@r.db", "@good.dat", "@none.dat", "@failing.dat"} << 2 << 2 << "no such file";
        QTest::newRow("a folder") << QStringList{"--db", "@r.db", "@sub", "@good.dat"} << 2 << 1 << "a folder, not a result file";
        QTest::newRow("not a regular file") << QStringList{"--db", "@r.db", "/dev/zero"} << 2 << 0 << "not a regular file";
        QTest::newRow("a database that cannot be opened")
            << QStringList{"--db", "@none/r.db", "@good.dat"} << 3 << -1 << "cannot be opened";
        QTest::newRow("a database file that is not one")
            << QStringList{"--db", "@bad.db", "@good.dat"} << 3 << -1 << "bad.db";
        QTest::newRow("a password in the server address")
            << QStringList{"--db", "postgresql://anna:secret@localhost/results", "@good.dat"} << 2 << -1 << "no password";
        QTest::newRow("a server address naming no database")
            << QStringList{"--db", "postgresql://anna@localhost", "@good.dat"} << 2 << -1 << "names no database";
        QTest::newRow("an unknown part in the server address")
            << QStringList{"--db", "postgresql:///results?sslmode=require", "@good.dat"} << 2 << -1 << "sslmode";
        QTest::newRow("a server that is not there")
            << QStringList{"--db", "postgresql:///results?host=@none", "@good.dat"} << 3 << -1 << "cannot be opened";
        QTest::newRow("no result file") << QStringList{"--db", "@r.db"} << 2 << -1 << "no result file given";
        QTest::newRow("--db with --pdf") << QStringList{"--db", "@r.db", "@good.dat", "--pdf", "@x.pdf"} << 2 << -1 << "--pdf";
        QTest::newRow("an unknown limits profile")
            << QStringList{"--db", "@r.db", "@good.dat", "--limits", "no such profile"} << 2 << 0 << "not imported";
        QTest::newRow("several files without --db") << QStringList{"@good.dat", "@failing.dat"} << 2 << -1 << "one result file at a time";
    }
    void ExitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, stored);
        QFETCH(QString, message);
        Write("good.dat", GoodFile());
        Write("failing.dat", FailingFile());
        Write("bad.db", QByteArray(4096, 'x'));
        QDir(Dir.path()).mkdir("sub");
        for (QString& argument : arguments) {
            if (argument.startsWith("@"))
                argument = Dir.path() + "/" + argument.mid(1);
            argument.replace("=@", "=" + Dir.path() + "/");
        }
        const TToolRun run = RunTool(arguments);
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Stderr.contains(message), qPrintable(run.Stderr));
        if (stored >= 0)
            QCOMPARE(int(Stored(Dir.filePath("r.db")).size()), stored);
        else
            QVERIFY(!QFile::exists(Dir.filePath("r.db")));
    }
};

TARVIK_TEST(ReportImportTest)
#include "ReportImportTest.moc"
