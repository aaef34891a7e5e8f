/*
 * Checks the dialog layer: the full-stop rule of ErrorDialogText, GuardEvent turning any thrown
 * failure into an error dialog, the fallback used when no dialogs are installed, the recorder's
 * scripted answers, WaitProcessingEvents and BuildVersionString. Each test gets a fresh
 * TProgramFixture whose Dialogs recorder takes the calls. TNoDialogsInstalled swaps that recorder
 * out for one test, and StderrOf captures what the fallback prints instead.
 */
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"

namespace {

// What `body` writes to the process's stderr.
QString StderrOf(const std::function<void()>& body)
{
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("(no temporary file)");
    // Buffered stderr output is flushed first, so text written before the capture does not land in
    // the file.
    std::fflush(stderr);
    // A duplicate of the real descriptor is kept so stderr can be pointed back at it afterwards.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    body();
    // Flushed again before restoring, or text still buffered from body would reach the real
    // stderr.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Rewinds to read everything body wrote from the start of the file.
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

// Counts the opening hook's calls; TNoDialogsInstalled resets it to zero.
int HookRuns = 0;
void CountHookRun() { ++HookRuns; }

// The dialogs of a program that installs none, for one test: the recorder and the opening
// hook come back at its end, whatever the test's checks say.
struct TNoDialogsInstalled {
    explicit TNoDialogsInstalled(TDialogs& recorder) : Recorder(recorder)
    {
        // With nothing installed the fallback path is taken, and the hook set next counts every
        // dialog it opens.
        InstallDialogs(nullptr);
        HookRuns = 0;
        SetDialogOpeningHook(CountHookRun);
    }
    ~TNoDialogsInstalled()
    {
        SetDialogOpeningHook(nullptr);
        InstallDialogs(&Recorder);
    }
    TDialogs& Recorder;
};

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    void ErrorDialogText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A message ending in a letter or digit gets a full stop; one already ending in
        // punctuation, a closing bracket or a space is left alone, and an empty one stays empty.
        QTest::newRow("letter") << "'x' is not a valid integer value" << "'x' is not a valid integer value.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Incorrect values!" << "Incorrect values!";
        QTest::newRow("question") << "Really?" << "Really?";
        QTest::newRow("closing bracket") << "List index out of bounds (-1)" << "List index out of bounds (-1)";
        QTest::newRow("trailing space") << "Unable to write " << "Unable to write ";
        QTest::newRow("digit") << "Error 5" << "Error 5.";
        QTest::newRow("empty") << "" << "";
    }
    void ErrorDialogText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(::ErrorDialogText(message), shown);
    }

    void GuardEventShowsTheFailureAndStopsTheBody()
    {
        bool reachedEnd = false;
        GuardEvent([&] {
            // StrToInt throws on '12a', so the assignment after it must never run.
            StrToInt("12a");
            reachedEnd = true;
        });
        QVERIFY(!reachedEnd);
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'12a' is not a valid integer value.",
                                            TDialogIcon::Error)});
        QCOMPARE(ApplicationTitle(), QString("test_core"));
    }

    void GuardEventCatchesEveryKindOfFailure()
    {
        // A custom exception, a standard one and a non-exception value each give one dialog; a
        // body that throws nothing gives none, so three texts are expected.
        GuardEvent([] { throw EComPortError("Port gone"); });
        GuardEvent([] { throw std::runtime_error("plain failure"); });
        GuardEvent([] { throw 42; });
        GuardEvent([] {});
        QStringList texts;
        for (const TDialogCall& call : Fixture->Dialogs.Calls)
            texts << call.Text;
        Fixture->Dialogs.Calls.clear();
        QCOMPARE(texts, (QStringList{"Port gone.", "plain failure.", "Unknown failure."}));
    }

    void WithNothingInstalledMessagesGoToStderrAndQuestionsAreDeclined()
    {
        const TNoDialogsInstalled none(Fixture->Dialogs);
        // Dialogs() must not reach the fixture's recorder while nothing is installed.
        QVERIFY(!dynamic_cast<TDialogRecorder*>(&Dialogs()));
        bool answered = true;
        bool chosen = true;
        const QString said = StderrOf([&] {
            ShowMessage("Calibration finished");
            ShowMessageBox("No stand answers", "Connection", TDialogIcon::Warning);
            GuardEvent([] { StrToInt("12a"); });
            answered = AskYesNo("Do you really want to quit Tarvik?", "Confirm", TDialogIcon::Warning);
            TFileDialog file{"Data files (*.dat)|*.dat", "/tmp/run1.dat", {}, false};
            uint32_t color = 0xFF;
            QString folder = "/tmp";
            // Each chooser is declined here, so despite the short-circuit all four run, and each
            // must leave its argument unchanged.
            chosen = ChooseOpenFile(file) || ChooseSaveFile(file) || ChooseColor(color) || ChooseFolder(folder);
            QCOMPARE(file.FileName, QString("/tmp/run1.dat"));
            QCOMPARE(color, 0xFFu);
            QCOMPARE(folder, QString("/tmp"));
        });
        // The four choosers print nothing; only the messages, the guarded error and the question
        // appear, each prefixed with the application title.
        QCOMPARE(said, QString("test_core: Calibration finished\n"
                               "test_core: No stand answers\n"
                               "test_core: '12a' is not a valid integer value.\n"
                               "test_core: Do you really want to quit Tarvik?\n"));
        QVERIFY(!answered);
        QVERIFY(!chosen);
        // Each counts as a dialog: the hook ran as it opened, and none is left open.
        QCOMPARE(HookRuns, 8);
        QCOMPARE(OpenDialogCount(), 0);
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    void RecorderAnswersFromTheScript()
    {
        // Scripted answers are handed out in the order the questions come.
        Fixture->Dialogs.AnswerYesNo(true);
        Fixture->Dialogs.AnswerFile("/tmp/run1.dat");
        QVERIFY(AskYesNo("Do you really want to quit Tarvik?", "Confirm", TDialogIcon::Warning));
        TFileDialog dialog{"Data files (*.dat)|*.dat", {}, {}, true};
        QVERIFY(ChooseSaveFile(dialog));
        QCOMPARE(dialog.FileName, QString("/tmp/run1.dat"));
        // An unscripted question is answered No and reported.
        QVERIFY(!AskYesNo("Again?", "Confirm", TDialogIcon::Warning));
        // Take returns the recorded calls oldest first.
        QCOMPARE(Fixture->Dialogs.Take().Describe(),
                 DescribeDialog("YesNo", "Confirm", "Do you really want to quit Tarvik?", TDialogIcon::Warning));
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("SaveFile"));
        QVERIFY(Fixture->Dialogs.Take().Unscripted);
        QVERIFY(Fixture->Dialogs.Problems().isEmpty());
    }

    void WaitKeepsTheEventLoopRunning()
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        WaitProcessingEvents(60);
        QVERIFY(clock.elapsed() >= 60);
        // A 5 ms timer over at least 60 ms would tick about 12 times; three is a loose bound that
        // tolerates a slow machine.
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));

        // A zero wait still lets pending events through once.
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = true; });
        WaitProcessingEvents(0);
        QVERIFY(delivered);
    }

    void VersionString_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four parts") << "1.2.0.15" << "1.2.0.15";
        // Missing parts are filled with zeros up to four.
        QTest::newRow("three parts") << "2.1.3" << "2.1.3.0";
        QTest::newRow("none") << "" << "0.0.0.0";
        // Each part is kept to 16 bits, so 65537 wraps to 1.
        QTest::newRow("16 bits each") << "65537.1.1.1" << "1.1.1.1";
    }
    void VersionString()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(BuildVersionString(version), shown);
    }
};

TARVIK_TEST(DialogsTest)
#include "DialogsTest.moc"
