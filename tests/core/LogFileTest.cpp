/*
 * Checks the log-file functions against a fresh program fixture. OpenLog makes a "log" folder
 * holding one time-stamped file per run, and WriteLogLine appends stamped lines ending in CR LF,
 * but only while AppSettings.WriteLog is set and a file is open. A failed open or write produces
 * an error dialog. A long run is split into size-limited parts, and old parts are dropped to keep
 * the folder under its cap. LogTimeStamp's format is checked as well. The helpers read the log
 * folder directly, and cleanup closes the log before the fixture is finished.
 */
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/resource.h>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"
#include "core/LogFile.h"

class LogFileTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

    // Lists only the plain files in the fixture's log folder, so a folder that does not exist
    // gives an empty list.
    QStringList LogFiles() const { return QDir(Fixture->Path("log")).entryList(QDir::Files); }
    QByteArray LogText() const
    {
        const QStringList files = LogFiles();
        // Gives an empty array unless exactly one file exists, so a stray second file makes every
        // content check below fail.
        return files.size() == 1 ? Fixture->ReadFile("log/" + files[0]) : QByteArray();
    }

private slots:
    void init() { Fixture.emplace(); }
    // Closes the file and resets the log module before the fixture ends, so one test's open file
    // or settings do not carry into the next.
    void cleanup()
    {
        CloseLog();
        ResetLogState();
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void OpenCreatesTheFolderAndOneFilePerRun()
    {
        AppSettings.WriteLog = true;
        // Taken before OpenLog so the time in the file name can be bounded: at most 1 s earlier
        // (the name drops fractions of a second) and at most 2 s later.
        const QDateTime before = QDateTime::currentDateTime();
        OpenLog();
        QVERIFY(LogOpen);
        const QStringList files = LogFiles();
        QCOMPARE(files.size(), 1);
        // The time part uses dashes rather than colons, as in "HH-mm-ss".
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.txt$").match(files[0]).hasMatch(),
                 qPrintable(files[0]));
        // chopped(4) strips ".txt" before parsing the name back into a time.
        const QDateTime named = QDateTime::fromString(files[0].chopped(4), "yyyy-MM-dd HH-mm-ss");
        QVERIFY(named.secsTo(before) <= 1 && before.secsTo(named) <= 2);
        OpenLog();  // already open: no second file
        QCOMPARE(LogFiles().size(), 1);
    }

    void LinesCarryAStampAndEndInCrLf()
    {
        AppSettings.WriteLog = true;
        OpenLog();
        WriteLogLine("Received: !GV;#");
        // fromLatin1 turns byte 0xE9 into one character, and the file must hold that same single
        // byte again, so lines are written as Latin-1.
        WriteLogLine(QString::fromLatin1("Received: a\r\nb \xe9"));  // bytes as they came
        const QByteArray text = LogText();
        const QList<QByteArray> lines = text.split('\n');
        // Each call ends its line with CR LF, and the second text also carries its own CR LF.
        // Splitting on '\n' therefore gives three lines plus the empty tail after the final '\n'.
        QCOMPARE(lines.size(), 4);  // the chunk's own line break spreads it over two lines
        QVERIFY(lines[0].endsWith(": Received: !GV;#\r"));
        QVERIFY(lines[1].endsWith(": Received: a\r"));
        // The continuation line has no stamp: a break inside the text is written unchanged.
        QCOMPARE(lines[2], QByteArray("b \xe9\r"));
        QVERIFY(lines[3].isEmpty());
        // The stamp is everything before the first ": ". Only that many characters of a fresh
        // LogTimeStamp are compared, so the written prefix must match the function's format.
        const QString stamp = QString::fromLatin1(lines[0].left(lines[0].indexOf(": ")));
        QCOMPARE(stamp, LogTimeStamp(QDateTime::currentDateTime()).left(stamp.size()));
    }

    void WriteLogOffStopsTheLinesNotTheFile()
    {
        AppSettings.WriteLog = true;
        OpenLog();
        WriteLogLine("one");
        // Turning the setting off only suppresses lines. The file stays open, and the later
        // OpenLog must reuse it rather than start a second file.
        AppSettings.WriteLog = false;
        WriteLogLine("two");
        AppSettings.WriteLog = true;
        OpenLog();
        WriteLogLine("three");
        QCOMPARE(LogFiles().size(), 1);
        const QByteArray text = LogText();
        QVERIFY(text.contains(": one\r\n") && text.contains(": three\r\n") && !text.contains("two"));
    }

    void NothingIsWrittenWithoutAFile()
    {
        AppSettings.WriteLog = true;
        // No OpenLog came first, so this write must neither create the folder nor raise a dialog.
        WriteLogLine("lost");  // never fails towards the caller
        QVERIFY(!LogOpen);
        QVERIFY(!QDir(Fixture->Path("log")).exists());
    }

    void ASecondRunInTheSameSecondAppends()
    {
        AppSettings.WriteLog = true;
        QDir().mkdir(Fixture->Path("log"));
        // The name this run gets if OpenLog falls in the same second.
        const QString name = QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss") + ".txt";
        Fixture->WriteFile("log/" + name, "earlier run\r\n");
        OpenLog();
        WriteLogLine("this run");
        const QStringList files = LogFiles();
        const QByteArray text = Fixture->ReadFile("log/" + files.last());
        // If the second has changed, the run has its own newer file, which sorts last by name.
        // Only the earlier file is then checked.
        if (files.last() == name)
            QVERIFY(text.startsWith("earlier run\r\n") && text.contains(": this run\r\n"));
        // Either way the earlier content still starts that file, so opening an existing name
        // appends rather than truncates.
        QCOMPARE(Fixture->ReadFile("log/" + name).left(13), QByteArray("earlier run\r\n"));
    }

    void AFolderThatCannotBeMadeIsReportedAndRetried()
    {
        AppSettings.WriteLog = true;
        // A plain file called "log" stops the folder from being created.
        Fixture->WriteFile("log", "a file where the folder should be");
        OpenLog();
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("MessageBox", "Error", "Error initializing log file!", TDialogIcon::Error)});
        QVERIFY(!LogOpen);
        // With the blocking file gone, a second OpenLog succeeds, so a failed open does not switch
        // logging off.
        QFile::remove(Fixture->Path("log"));
        OpenLog();
        QVERIFY(LogOpen);
    }

    void AFailedWriteIsReportedOnceAndLoggingStops()
    {
        // A full disk: this run's file is the device that is always full.
        AppSettings.WriteLog = true;
        // Links are made for this second and the next three, so whichever second OpenLog lands in,
        // its file is a link to the always-full device.
        QDir().mkdir(Fixture->Path("log"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s <= 3; ++s)
            QFile::link("/dev/full", Fixture->Path("log/" + now.addSecs(s).toString("yyyy-MM-dd HH-mm-ss") + ".txt"));
        OpenLog();
        // Opening the link succeeds; only the first write fails.
        QVERIFY(LogOpen);
        WriteLogLine("Received: !GV;#");
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("MessageBox", "Error",
                                            "Error writing log file! Logging has stopped (No space left on device).",
                                            TDialogIcon::Error)});
        // Once logging has stopped, later writes show no further dialog.
        WriteLogLine("Executed: !GV;#");
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        // Logging stays off for the rest of the run: no new file either.
        OpenLog();
        WriteLogLine("Received: later");
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        // The four links are still the only entries, so the later OpenLog made no new file.
        QCOMPARE(LogFiles().size(), 4);
    }

    void AFileSizeLimitIsReportedWithTheSystemsReason()
    {
        // Cut short by the system (a full disk, a file-size limit), a write leaves Qt without a
        // reason of its own; the message gives the system's.
        AppSettings.WriteLog = true;
        OpenLog();
        WriteLogLine("Received: !GV;#");
        const qint64 written = QFileInfo(Fixture->Path("log/" + LogFiles().value(0))).size();
        QVERIFY(written > 0);
        // With SIGXFSZ ignored, a write past the size limit fails with "File too large" instead of
        // ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
        rlimit lowered = limit;
        // The limit is 10 bytes past the current size, so a stamped line longer than 10 bytes
        // cannot fit.
        lowered.rlim_cur = rlim_t(written + 10);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &lowered) == 0);
        WriteLogLine("Received: a line that does not fit");
        // The limit and handler are restored before any comparison, so a failing check cannot
        // leave the process limited.
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("MessageBox", "Error",
                                            "Error writing log file! Logging has stopped (File too large).",
                                            TDialogIcon::Error)});
    }

    void ALongRunGoesOnInPartsAndTheFolderKeepsTheNewest()
    {
        AppSettings.WriteLog = true;
        // Parts of at most 1000 bytes, and a folder cap of 3500 bytes.
        LogPartBytes = 1000;
        LogFolderBytes = 3500;
        QDir().mkdir(Fixture->Path("log"));
        // This file alone is larger than the cap. Because it survives while the parts still total
        // at most 3500, the cap counts only the program's own files.
        Fixture->WriteFile("log/notes.txt", QByteArray(5000, 'n'));  // not the program's: kept
        OpenLog();
        // The run's first file is the only name starting with a digit; base is that name without
        // ".txt".
        const QString base = LogFiles().filter(QRegularExpression("^\\d")).value(0).chopped(4);
        for (int n = 0; n < 100; ++n)
            WriteLogLine(QString("Executed: !VC;%1;12.000;#").arg(n, 3, 10, QChar('0')));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QStringList parts = LogFiles();
        QVERIFY(parts.removeOne("notes.txt"));
        QCOMPARE(Fixture->ReadFile("log/notes.txt").size(), 5000);
        // Each part within its bound; the oldest parts gone, the newest kept in order, line for line.
        qint64 total = 0;
        QByteArray kept;
        std::sort(parts.begin(), parts.end(), [&](const QString& a, const QString& b) {
            const auto number = [&](const QString& name) {
                // The first file counts as part 1. A later part "base (3).txt" gives 3 by skipping
                // base and " (" and reading up to ')'.
                return name == base + ".txt" ? 1 : name.mid(base.size() + 2).section(')', 0, 0).toInt();
            };
            return number(a) < number(b);
        });
        for (const QString& part : parts) {
            const QByteArray text = Fixture->ReadFile("log/" + part);
            QVERIFY2(text.size() <= 1000, qPrintable(part));
            QVERIFY2(part.startsWith(base), qPrintable(part));
            total += text.size();
            kept += text;
        }
        QVERIFY2(total <= 3500, qPrintable(QString::number(total)));
        // The first part has been deleted to stay under the cap.
        QVERIFY(!parts.contains(base + ".txt"));
        QVERIFY(parts.size() >= 3);
        QList<QByteArray> lines = kept.split('\n');
        // The kept text ends in CR LF, so the split's final element is empty.
        QCOMPARE(lines.takeLast(), QByteArray());
        QVERIFY(lines.last().endsWith(": Executed: !VC;099;12.000;#\r"));
        // The number on the first surviving line. Each following line must carry the next number,
        // so no line was lost or repeated across part boundaries.
        const int first = lines.first().mid(lines.first().indexOf("!VC;") + 4, 3).toInt();
        for (int n = 0; n < lines.size(); ++n)
            QVERIFY2(lines[n].contains(QString("!VC;%1;").arg(first + n, 3, 10, QChar('0')).toLatin1()),
                     lines[n].constData());
    }

    void MidnightLeavesTheTimeOut()
    {
        // At exactly midnight LogTimeStamp gives no time-of-day part. Any other time appends "
        // HH:MM:SS" after the same date prefix.
        const QDateTime midnight(QDate(2026, 12, 10), QTime(0, 0, 0));
        const QDateTime later(QDate(2026, 12, 10), QTime(9, 5, 2));
        QVERIFY(!LogTimeStamp(midnight).contains(':'));
        QVERIFY(LogTimeStamp(later).endsWith(" 09:05:02"));
        QVERIFY(LogTimeStamp(later).startsWith(LogTimeStamp(midnight)));
    }
};

TARVIK_TEST(LogFileTest)
#include "LogFileTest.moc"
