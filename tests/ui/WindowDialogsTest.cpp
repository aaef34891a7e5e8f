// The window's dialogs as the operator meets them: Qt's message boxes and file dialogs, with
// the count of open dialogs, the opening hook and GuardEvent working through them as through
// every other set of dialogs.

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <type_traits>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "ui/WindowDialogs.h"

namespace {

int HookRuns = 0;
void CountHookRun() { ++HookRuns; }

// What a modal dialog showed while it was open, and how many dialogs were open then.
struct TSeen {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QString DefaultButton;
    QStringList NameFilters;
    int OpenDialogs = -1;
    int HookRuns = -1;
    bool Found = false;
};

// Answers the next dialog of type Dialog with `answer` once it is up, noting what it showed;
// gives up after thirty seconds (a loaded machine may take seconds to show a file dialog), and
// the program's wait then ends with no dialog seen. The dialog is looked for among the visible
// top-level windows, not only as the active modal one, so a window another test left behind
// never hides it.
template <typename Dialog>
Dialog* ShownDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

template <typename Dialog>
void WhenShown(TSeen& seen, std::function<void(Dialog&)> answer)
{
    auto* timer = new QTimer;
    auto* tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, &seen, answer] {
        Dialog* dialog = ShownDialog<Dialog>();
        if (!dialog && ++*tries < 3000)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!dialog)
            return;
        seen.Found = true;
        seen.Title = dialog->windowTitle();
        seen.OpenDialogs = OpenDialogCount();
        seen.HookRuns = HookRuns;
        if constexpr (std::is_same_v<Dialog, QMessageBox>) {
            seen.Text = dialog->text();
            seen.Icon = dialog->icon();
            for (QAbstractButton* button : dialog->buttons())
                seen.Buttons << button->text().remove(u'&');
            if (dialog->defaultButton())
                seen.DefaultButton = dialog->defaultButton()->text().remove(u'&');
        }
        if constexpr (std::is_same_v<Dialog, QFileDialog>)
            seen.NameFilters = dialog->nameFilters();
        answer(*dialog);
    });
    timer->start(10);
}

} // namespace

class WindowDialogsTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

private slots:
    void init()
    {
        Fixture.emplace();
        InstallDialogs(&WindowDialogs());
        HookRuns = 0;
        SetDialogOpeningHook(CountHookRun);
    }
    void cleanup()
    {
        SetDialogOpeningHook(nullptr);
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void AFailureInAnEventIsAnErrorBoxOverTheProgram()
    {
        TSeen seen;
        WhenShown<QMessageBox>(seen, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
        bool reachedEnd = false;
        GuardEvent([&] {
            StrToInt("12a");
            reachedEnd = true;
        });
        QVERIFY(!reachedEnd);
        QVERIFY(seen.Found);
        QCOMPARE(seen.Title, ApplicationTitle());
        QCOMPARE(seen.Text, QString("'12a' is not a valid integer value."));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(seen.Buttons, QStringList{"OK"});
        // Open while it waited for its answer, and the hook ran as it opened.
        QCOMPARE(seen.OpenDialogs, 1);
        QCOMPARE(seen.HookRuns, 1);
        QCOMPARE(OpenDialogCount(), 0);
        // Nothing went past the window's dialogs.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
    }

    void AMessageCarriesTheProgramsTitleAndNoIcon()
    {
        TSeen seen;
        WhenShown<QMessageBox>(seen, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
        ShowMessage("Calibration finished");
        QVERIFY(seen.Found);
        QCOMPARE(seen.Title, ApplicationTitle());
        QCOMPARE(seen.Text, QString("Calibration finished"));
        QCOMPARE(seen.Icon, QMessageBox::NoIcon);
    }

    void AQuestionIsAnsweredYesOrNo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void AQuestionIsAnsweredYesOrNo()
    {
        QFETCH(bool, yes);
        TSeen seen;
        WhenShown<QMessageBox>(seen, [yes](QMessageBox& box) {
            box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        const bool answer = AskYesNo("Do you really want to quit Tarvik?", "Confirm", TDialogIcon::Warning);
        QVERIFY(seen.Found);
        QCOMPARE(answer, yes);
        QCOMPARE(seen.Title, QString("Confirm"));
        QCOMPARE(seen.Icon, QMessageBox::Warning);
        QCOMPARE(seen.Buttons.size(), 2);
        QVERIFY(seen.Buttons.contains("Yes") && seen.Buttons.contains("No"));
        QCOMPARE(seen.DefaultButton, QString("Yes"));
        QCOMPARE(seen.OpenDialogs, 1);
        QCOMPARE(OpenDialogCount(), 0);
    }

    void AFileDialogTakesTheFilterAndGivesTheChosenName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString chosen = dir.filePath("run1.dat");
        TSeen seen;
        WhenShown<QFileDialog>(seen, [&chosen](QFileDialog& box) {
            box.selectFile(chosen);
            static_cast<QDialog&>(box).accept();  // as its Save button does
        });
        TFileDialog dialog{"Data files (*.dat)|*.dat|All files|*.*;*", {}, {}, false};
        QVERIFY(ChooseSaveFile(dialog));
        QVERIFY(seen.Found);
        QCOMPARE(seen.NameFilters, (QStringList{"Data files (*.dat)", "All files (*.* *)"}));
        QCOMPARE(seen.OpenDialogs, 1);
        QCOMPARE(dialog.FileName, chosen);

        // Cancelled: no choice, the name as it was.
        WhenShown<QFileDialog>(seen, [](QFileDialog& box) { box.reject(); });
        QVERIFY(!ChooseOpenFile(dialog));
        QCOMPARE(dialog.FileName, chosen);
        QCOMPARE(OpenDialogCount(), 0);
    }

    void TheColourChooserStartsAtTheColourAndGivesTheChosenOne()
    {
        TSeen seen;
        QColor initial;
        WhenShown<QColorDialog>(seen, [&initial](QColorDialog& box) {
            initial = box.currentColor();
            box.setCurrentColor(QColor(0x12, 0x34, 0x56));
            box.accept();
        });
        uint32_t color = 0x00FF8000;  // 0x00BBGGRR: blue 0xFF, green 0x80, red 0
        QVERIFY(ChooseColor(color));
        QVERIFY(seen.Found);
        QCOMPARE(initial, QColor(0x00, 0x80, 0xFF));
        QCOMPARE(color, 0x00563412u);
    }
};

TARVIK_TEST(WindowDialogsTest)
#include "WindowDialogsTest.moc"
