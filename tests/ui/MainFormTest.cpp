/*
 * Tests the main window. The tests cover several areas: that the channel lookup tables point at
 * the named controls, the start-up state and layout, how settings keys show or hide pages and
 * readings, the digit filter and length limits on number fields, and the settings saved on exit,
 * on destruction and across a restart. Each test gets a fresh window fixture in init and finishes
 * it in cleanup. Fixture->Open builds the form from files written beforehand with WriteFile, and
 * Dialogs scripts the answers to message boxes and records the boxes that were shown.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <optional>
#include <type_traits>

#include "TestRegistry.h"
#include "WindowFixture.h"
#include "core/AppSettings.h"
#include "core/ProgramState.h"
#include "ui/GraphImage.h"
#include "ui/ChannelControls.h"
#include "ui/ControlBuilders.h"

namespace {

// The text colour the widget's palette gives for its current state group.
QColor TextColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

// The control an entry of a table stands for: the entry itself, or the widget a handle
// (ui/ControlHandles.h) is a child of.
template <typename Entry>
QObject* Shown(Entry* entry)
{
    // An entry that is itself a QObject is the control. Any other entry is a handle, reached
    // through dynamic_cast, and stands for its parent widget.
    if constexpr (std::is_base_of_v<QObject, Entry>)
        return entry;
    else
        return dynamic_cast<QObject*>(entry)->parent();
}

// Every entry of the channel tables is the control of its name (or a handle of it), with the
// channel as tag where the table says so.
template <typename Entry, int First, int Last>
void CheckTable(const IndexedArray<Entry*, First, Last>& table, TMForm& form, const QString& pattern, bool tagged)
{
    // Tables are indexed from First to Last inclusive, so every slot is checked. For example,
    // pattern "PSUC%1Edit" with n=4 expects a control named PSUC4Edit.
    for (int n = First; n <= Last; ++n) {
        const QString name = pattern.arg(n);
        QVERIFY2(table[n] != nullptr, qPrintable(name));
        QObject* control = Shown(table[n]);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->objectName(), name);
        // findChild by that name must return this very object, so the table and the form's object
        // tree agree.
        QCOMPARE(control, form.findChild<QWidget*>(name));
        if (tagged)
            QCOMPARE(Tag(control), n);
    }
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

private slots:
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    // A text colour is set once and then left alone while it holds, but whatever changed the
    // palette in between (another routine, a palette of the parent's) never keeps it stale.
    void TextColoursFollowEveryRequest()
    {
        QWidget parent;
        auto* label = new QLabel(&parent);
        const auto text = [label] { return label->palette().color(QPalette::WindowText); };
        // Setting the same colour twice must leave it in place.
        SetTextColor(label, Qt::red);
        QCOMPARE(text(), QColor(Qt::red));
        SetTextColor(label, Qt::red);
        QCOMPARE(text(), QColor(Qt::red));
        SetTextColor(label, Qt::green);
        QCOMPARE(text(), QColor(Qt::green));
        // The palette is changed behind SetTextColor's back. The next request for green must still
        // apply, even though green was the last colour requested.
        QPalette blue = label->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(blue);
        SetTextColor(label, Qt::green);
        QCOMPARE(text(), QColor(Qt::green));
        label->setPalette(QPalette());  // back to what the parent gives
        SetTextColor(label, Qt::green);
        QCOMPARE(text(), QColor(Qt::green));
        // Only the Disabled group is made blue, so this checks that SetTextColor also sets the
        // colour a disabled label shows.
        QPalette disabledBlue = label->palette();
        disabledBlue.setColor(QPalette::Disabled, QPalette::WindowText, Qt::blue);
        label->setPalette(disabledBlue);
        SetTextColor(label, Qt::green);
        QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::green));
    }

    void ChannelTablesPointAtTheirControls()
    {
        TMForm& form = Fixture->Open();
        // Per-channel sensor tables are tagged with their channel. The front-panel and temperature
        // tables are checked by name only.
        CheckTable(LoadEditTable, form, "PSUC%1Edit", true);
        CheckTable(LoadBarTable, form, "PSUC%1Bar", true);
        CheckTable(CurrentLabelTable, form, "C%1Sensor", true);
        CheckTable(VoltageLabelTable, form, "V%1Sensor", true);
        CheckTable(PowerLabelTable, form, "P%1Sensor", true);
        CheckTable(EstPowerLabelTable, form, "EstPower%1", true);
        CheckTable(NoiseLevelLabelTable, form, "NL%1Sensor", true);
        CheckTable(NoiseFreqLabelTable, form, "NF%1Sensor", true);
        CheckTable(PassLabelTable, form, "CP%1Status", true);
        CheckTable(FrontVoltageLabelTable, form, "FPV%1Sensor", false);
        CheckTable(FrontCurrentLabelTable, form, "FPC%1Sensor", false);
        CheckTable(FrontNoiseLevelLabelTable, form, "FPNL%1Sensor", false);
        CheckTable(FrontNoiseFreqLabelTable, form, "FPNF%1Sensor", false);
        CheckTable(FrontDeviationLabelTable, form, "FPVD%1Sensor", false);
        CheckTable(FrontPassLabelTable, form, "FPCP%1Status", false);
        CheckTable(form.Image, form, "Image%1", true);
        CheckTable(TemperatureLabelTable, form, "T%1Sensor", false);
        // The graphs' table reaches the same images, each numbered as its name says, and the
        // sub-page of each image carries the image's number too.
        for (int n = 1; n <= 26; ++n) {
            QCOMPARE(GraphImages[n], static_cast<TImageControl*>(form.Image[n]));
            QCOMPARE(GraphImages[n]->Number(), n);
            QCOMPARE(form.Image[n]->parentWidget(), form.GraphSheet[n]);
            QCOMPARE(Tag(form.GraphSheet[n]), n);
        }
        // Each Set button carries its channel number, 1 to 11, as its tag.
        for (int n = 1; n <= 11; ++n)
            QCOMPARE(Tag(form.bSet[n]), n);
    }

    void StartUpPreparesTheFrontPanel()
    {
        TMForm& form = Fixture->Open();
        // Start-up opens on the front panel, with the first entry chosen in each graph page's
        // selector.
        QCOMPARE(form.PC->currentWidget(), form.TabFrontPanel);
        QCOMPARE(form.KHX_GPC->currentIndex(), 0);
        QCOMPARE(form.Eff_GPC->currentIndex(), 0);
        QCOMPARE(form.Noise_GPC->currentIndex(), 0);
        for (int n = 1; n <= 12; ++n) {
            QCOMPARE(form.FPVDSensor[n]->text(), QString());
            QCOMPARE(form.FPCPStatus[n]->text(), QString());
            // The deviation readings start empty and at x=65 on every one of the 12 front panels.
            QCOMPARE(form.FPVDSensor[n]->x(), 65);
            QVERIFY(!form.FPVSensor[n]->isHidden());
        }
        // The -12V panel shows only its voltage.
        QVERIFY(form.FPCPStatus[12]->isHidden());
        QVERIFY(form.FPVDSensor[12]->isHidden());
        QVERIFY(form.FPCSensor[12]->isHidden());
        QVERIFY(form.FPNLSensor[12]->isHidden());
        QVERIFY(form.FPNFSensor[12]->isHidden());
        QStringList channels;
        for (int i = 0; i < form.ChannelList->count(); ++i)
            channels << form.ChannelList->itemText(i);
        // Eleven channels are listed in this order, and the first is selected.
        QCOMPARE(channels, (QStringList{"+3.3V", "+5V", "+5Vstb", "+12V1", "+12V2", "+12V3", "+12V4", "+12V5",
                                        "+12V6", "+12V7", "+12V8"}));
        QCOMPARE(form.ChannelList->currentIndex(), 0);
        // Start-up fills the globals VersionString and AppDir, the latter with the fixture's
        // folder.
        QCOMPARE(VersionString, ProgramVersionString());
        QCOMPARE(AppDir, Fixture->Dir());
    }

    void WindowLayout()
    {
        TMForm& form = Fixture->Open();
        QCOMPARE(form.windowTitle(), QString("tarvik.example Tarvik ATE Control"));
        // The central area is 1083 by 636, split into a 918-wide page control and a 165-wide right
        // panel (918+165=1083).
        QCOMPARE(form.centralWidget()->size(), QSize(1083, 636));
        QCOMPARE(form.height() - form.menuBar()->height(), 655);
        QCOMPARE(form.PC->geometry(), QRect(0, 0, 918, 636));
        QCOMPARE(form.RPanel->geometry(), QRect(918, 0, 165, 636));
        // The design size globals equal the real window size, and ChromeHeight is whatever the
        // window adds above the 636-pixel central area.
        QCOMPARE(DesignWidth, form.width());
        QCOMPARE(DesignHeight, form.height());
        QCOMPARE(ChromeHeight, form.height() - 636);
        QStringList tabs;
        for (int i = 0; i < form.PC->count(); ++i)
            tabs << form.PC->widget(i)->objectName() + "=" + form.PC->tabText(i);
        QCOMPARE(tabs, (QStringList{"TabFrontPanel=Front Panel", "TabTesting=Manual loading", "TabKHX=KHX",
                                    "TabEfficiency=Efficiency", "TabNoise=Noise", "Tab5VStb=+5Vstb test",
                                    "TabDebug=Debug", "TabStation=Station"}));
        QCOMPARE(form.FrontPanel[1]->objectName(), QString("AdvPanel1"));
        QCOMPARE(form.FrontPanel[3]->geometry(), QRect(152, 0, 150, 150));
        QCOMPARE(form.FrontPanel[12]->geometry(), QRect(0, 0, 150, 150));
        // Channel group boxes step 64 pixels from x=8, so box 11 sits at 8+64*10=648.
        QCOMPARE(form.CHGB[11]->geometry(), QRect(8 + 64 * 10, 0, 57, 569));
        // Start-up replaces the design range by the DUT's maximum current; no load = the bottom end.
        QCOMPARE(form.PSUCBar[4]->maximum(), 25);
        QCOMPARE(form.PSUCBar[4]->value(), 25);
        QCOMPARE(form.PSUCBar[4]->geometry(), QRect(8, 97, 40, 393));
        // Stop buttons and Disconnect wait for the stand.
        for (QPushButton* button : {form.bATStop, form.bStopPFC, form.bStopNoise, form.bSTStop, form.bStopTR,
                                    form.bDisconnect})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        // The form starts disconnected, and both error displays show dark green (0,128,0) for "no
        // errors".
        QCOMPARE(form.ConnectInfoLabel->text(), QString("Disconnected"));
        QCOMPARE(TextColor(form.ErrorLabel), QColor(0, 128, 0));
        QCOMPARE(form.FrontPanelErrorPanel->text(), QString("Status: No errors"));
        QCOMPARE(TextColor(form.FrontPanelErrorPanel), QColor(0, 128, 0));
        // The status bar has three panels, 600, 100 and 50 pixels wide.
        QCOMPARE(form.StatusPanel[0]->width(), 600);
        QCOMPARE(form.StatusPanel[1]->width(), 100);
        QCOMPARE(form.StatusPanel[2]->width(), 50);
        // Both timers have their intervals set (100 ms and 1000 ms) but neither is running after
        // start-up.
        QCOMPARE(form.GVTimer->interval(), 100);
        QVERIFY(!form.GVTimer->isActive() && !form.PSUOnTimer->isActive());
        QCOMPARE(form.PSUOnTimer->interval(), 1000);
        QCOMPARE(form.Graph_FAN_TLabel->text(), QString("Temp, °C:"));
        QCOMPARE(form.TSensor[2]->text(), QString("T2, °C:"));

        // Grown around a graph, the page control takes the width and the panel stays right.
        form.ResizeWindow(1500, form.height() + 200);
        // The right panel keeps its 165 pixels and the page control takes the rest: 1500-165=1335.
        // The height is 636+200=836 because the chrome stays the same.
        QCOMPARE(form.PC->geometry(), QRect(0, 0, 1500 - 165, 836));
        QCOMPARE(form.RPanel->geometry(), QRect(1500 - 165, 0, 165, 836));
        // Requests beyond 5000 are clamped to 5000 in each direction.
        form.ResizeWindow(9000, 9000);
        QCOMPARE(form.size(), QSize(5000, 5000));
    }

    void DefaultsWithoutSettingsFile()
    {
        TMForm& form = Fixture->Open();
        QStringList fields;
        for (int n = 1; n <= 7; ++n)
            fields << form.ATEdit[n]->text();
        // The seven ATEdit defaults used when no settings.ini exists.
        QCOMPARE(fields, (QStringList{"200", "1200", "1400", "2", "0", "200", "50"}));
        // Without settings, the Debug and Efficiency pages and the AC block are hidden, and so are
        // all noise readings.
        QVERIFY(!form.PC->isTabVisible(form.PC->indexOf(form.TabDebug)));
        QVERIFY(!form.PC->isTabVisible(form.PC->indexOf(form.TabEfficiency)));
        QCOMPARE(form.PC->indexOf(form.Tab5VStb), 5);  // hidden tabs keep their indices
        QVERIFY(form.BlockAC->isHidden());
        for (int n = 1; n <= 11; ++n) {
            QVERIFY(form.NLSensor[n]->isHidden() && form.NFSensor[n]->isHidden());
            QVERIFY(form.FPNLSensor[n]->isHidden() && form.FPNFSensor[n]->isHidden());
        }
        // The transient-response fields show channel 1's empty record, replacing "5000".
        QCOMPARE(form.TRCEdit->text(), QString("0"));
        QCOMPARE(form.TRIEdit->text(), QString("0"));
        QVERIFY(!form.cbTREnable->isChecked());
        // Channel group backgrounds are per-channel tints, checked here for channels 1, 3 and 11.
        QCOMPARE(form.CHGB[1]->palette().color(QPalette::Window), QColor(255, 242, 230));
        QCOMPARE(form.CHGB[3]->palette().color(QPalette::Window), QColor(255, 230, 230));
        QCOMPARE(form.CHGB[11]->palette().color(QPalette::Window), QColor(255, 255, 227));
    }

    void GeneralKeysSwitchPagesAndReadings_data()
    {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("efficiency");
        QTest::addColumn<bool>("noise");
        // Only this exact Debug value shows the Debug page; Debug=1 leaves it hidden.
        QTest::newRow("debug") << QByteArray("Debug=52917") << true << false << false;
        QTest::newRow("other debug value") << QByteArray("Debug=1") << false << false << false;
        QTest::newRow("efficiency") << QByteArray("EFC_PFC_Test=1") << false << true << false;
        // Noise readings appear for a 12-bit or 24-bit converter only; 16 keeps them hidden.
        QTest::newRow("12-bit converter") << QByteArray("Extended_ADC=12") << false << false << true;
        QTest::newRow("24-bit converter") << QByteArray("Extended_ADC=24") << false << false << true;
        QTest::newRow("other converter") << QByteArray("Extended_ADC=16") << false << false << false;
    }
    void GeneralKeysSwitchPagesAndReadings()
    {
        QFETCH(QByteArray, general);
        QFETCH(bool, debug);
        QFETCH(bool, efficiency);
        QFETCH(bool, noise);
        // The file is written with CRLF line ends before Open, which is when the form reads it.
        Fixture->WriteFile("settings.ini", "[General]\r\n" + general + "\r\n");
        TMForm& form = Fixture->Open();
        QCOMPARE(form.PC->isTabVisible(form.PC->indexOf(form.TabDebug)), debug);
        QCOMPARE(form.PC->isTabVisible(form.PC->indexOf(form.TabEfficiency)), efficiency);
        // The AC block is shown exactly when the efficiency page is.
        QCOMPARE(!form.BlockAC->isHidden(), efficiency);
        for (int n = 1; n <= 11; ++n) {
            QCOMPARE(!form.NLSensor[n]->isHidden(), noise);
            QCOMPARE(!form.FPNFSensor[n]->isHidden(), noise);
        }
        // The -12V panel's noise level stays hidden whatever the converter setting.
        QVERIFY(form.FPNLSensor[12]->isHidden());
    }

    void NumberFieldsTakeOnlyDigits()
    {
        TMForm& form = Fixture->Open();
        for (QLineEdit* edit : {form.ATEdit[1], form.ATEdit[6], form.TRCEdit, form.TRIEdit}) {
            // Typing "1a-.2": the letter, minus and dot are refused, giving "12". Backspace leaves
            // "1", and typing "3" makes "13".
            edit->clear();
            QTest::keyClicks(edit, "1a-.2");
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, "3");
            QCOMPARE(edit->text(), QString("13"));
        }
        form.ATEdit[1]->clear();
        // A letter typed mid-number is dropped: "12a3" becomes "123".
        QTest::keyClicks(form.ATEdit[1], "12a3");
        QCOMPARE(form.ATEdit[1]->text(), QString("123"));
        // Pasting is not typing: the text goes in as it is.
        QApplication::clipboard()->setText("4x");
        form.ATEdit[1]->clear();
        QTest::keyClick(form.ATEdit[1], Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.ATEdit[1]->text(), QString("4x"));
        // A valid number is put back because the fixture's teardown saves the fields, and a
        // leftover "4x" would raise the invalid-integer error seen in
        // ShutdownCompletesAfterAFailure.
        form.ATEdit[1]->setText("200");
    }

    void FieldLengthsLimitTypingAndPasting_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        // ATEdit1, 2, 3 and 7 each accept four characters.
        for (int n : {1, 2, 3, 7})
            QTest::newRow(qPrintable(QString("ATEdit%1").arg(n))) << QString("ATEdit%1").arg(n) << 4;
        QTest::newRow("ATEdit4") << "ATEdit4" << 1;
        QTest::newRow("ATEdit5") << "ATEdit5" << 1;
        QTest::newRow("ATEdit6") << "ATEdit6" << 3;
        QTest::newRow("TRCEdit") << "TRCEdit" << 2;
        QTest::newRow("TRIEdit") << "TRIEdit" << 4;
    }
    void FieldLengthsLimitTypingAndPasting()
    {
        QFETCH(QString, field);
        QFETCH(int, limit);
        TMForm& form = Fixture->Open();
        auto* edit = form.findChild<QLineEdit*>(field);
        edit->clear();
        QTest::keyClicks(edit, "123456789");
        // Typing stops at the limit. For example, a limit of 4 gives "1234".
        QCOMPARE(edit->text(), QString("123456789").left(limit));
        // Typing over a selection replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, "98");
        // With a limit of 1, "98" typed over a selection leaves "9".
        QCOMPARE(edit->text(), QString("98").left(limit));
        // A paste takes what fits.
        QApplication::clipboard()->setText("5x7654321");
        edit->clear();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // A paste skips the digit filter but is still cut to length. For example, a limit of 2
        // gives "5x".
        QCOMPARE(edit->text(), QString("5x7654321").left(limit));
        // Left valid so the save during teardown does not fail.
        edit->setText("0");
    }

    void StoredValuesWiderThanTheirFieldsStayWhole()
    {
        // A length limit stops typing; what the program writes into a field stays whole, and
        // the exit saves it back unchanged.
        Fixture->WriteFile("settings.ini", "[ATS]\r\nsteps=1000\r\nl_max_power=12345\r\nrails_12V=12\r\n"
                                           "[TR]\r\nCurrent1=200\r\nInterval1=12345\r\n");
        TMForm& form = Fixture->Open();
        // Loaded values longer than the field's limit are shown whole: "1000" in a three-character
        // field.
        QCOMPARE(form.ATEdit[6]->text(), QString("1000"));
        QCOMPARE(form.ATEdit[1]->text(), QString("12345"));
        QCOMPARE(form.ATEdit[4]->text(), QString("12"));
        QCOMPARE(form.TRCEdit->text(), QString("200"));
        QCOMPARE(form.TRIEdit->text(), QString("12345"));
        // Such a field takes no more typing, but can be shortened.
        form.ATEdit[6]->setFocus();
        // end(false) moves the cursor to the end without selecting, so typed text would be
        // appended.
        form.ATEdit[6]->end(false);
        QTest::keyClicks(form.ATEdit[6], "5");
        // The field is already past its limit, so the typed "5" is refused.
        QCOMPARE(form.ATEdit[6]->text(), QString("1000"));
        form.TRCEdit->end(false);
        QTest::keyClick(form.TRCEdit, Qt::Key_Backspace);
        QTest::keyClicks(form.TRCEdit, "7");
        // Backspace shortens "200" to "20", which fills the two-character limit, so the "7" is
        // refused.
        QCOMPARE(form.TRCEdit->text(), QString("20"));
        // Apply keeps the whole interval.
        form.bApplyTR->click();
        // Apply stores the whole five-digit interval in channel 1's record.
        QCOMPARE(AppSettings.TransientParams[1].interval, uint16_t(12345));
        // Yes is scripted for the exit confirmation; Take afterwards removes the recorded box.
        Fixture->Dialogs.AnswerYesNo(true);
        form.mExit->trigger();
        Fixture->Dialogs.Take();
        const QString text = QString::fromLatin1(Fixture->ReadFile("settings.ini"));
        // The shortened current is saved as 20 next to the untouched interval, and the over-long
        // ATS values go back unchanged.
        QVERIFY2(text.contains("Current1=20\r\nInterval1=12345\r\n"), qPrintable(text));
        QVERIFY2(text.contains("l_max_power=12345\r\n"), qPrintable(text));
        QVERIFY2(text.contains("rails_12V=12\r\n"), qPrintable(text));
        QVERIFY2(text.contains("steps=1000\r\n"), qPrintable(text));
    }

    void ExitAskedNoKeepsTheWindow()
    {
        TMForm& form = Fixture->Open();
        // Answering No leaves the window open, runs no finalization and writes no settings file.
        Fixture->Dialogs.AnswerYesNo(false);
        form.mExit->trigger();
        QVERIFY(form.isVisible());
        QVERIFY(!form.FinalizeDone());
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{DescribeDialog("YesNo", "Confirm",
                                                                        "Do you really want to quit Tarvik?",
                                                                        TDialogIcon::Warning)});
        QVERIFY(!QFile::exists(Fixture->Path("settings.ini")));
    }

    void ExitAskedYesSavesTheFrontPanelOnce()
    {
        // A comment line and an unknown key must survive at the head of the file, byte for byte.
        Fixture->WriteFile("settings.ini", "; stand 3\r\n[General]\r\nDebug=52917\r\nOwner=line 2\r\n");
        TMForm& form = Fixture->Open();
        form.ATEdit[1]->setText("300");
        form.ATEdit[6]->setText("150");
        // List index 3 is "+12V1". Its record is saved with the suffix 4, one more than the index.
        form.ChannelList->setCurrentIndex(3);
        form.TRCEdit->setText("20");
        form.TRIEdit->setText("1000");
        form.cbTREnable->setChecked(true);
        // Apply stores the transient fields in the settings before exit writes them out.
        form.bApplyTR->click();

        Fixture->Dialogs.AnswerYesNo(true);
        form.mExit->trigger();
        QVERIFY(!form.isVisible());
        QVERIFY(form.FinalizeDone());
        Fixture->Dialogs.Take();
        const QByteArray afterClose = Fixture->ReadFile("settings.ini");
        Fixture->Destroy();  // the destruction must not save a second time
        QCOMPARE(Fixture->ReadFile("settings.ini"), afterClose);

        const QString text = QString::fromLatin1(afterClose);
        QVERIFY(text.startsWith("; stand 3\r\n[General]\r\nDebug=52917\r\nOwner=line 2\r\n"));
        QVERIFY(text.contains("l_max_power=300\r\n"));
        QVERIFY(text.contains("steps=150\r\n"));
        QVERIFY(text.contains("Current4=20\r\nInterval4=1000\r\nEnabled4=1\r\n"));
        QVERIFY(text.contains("[TR]") && text.contains("[ATS]"));
    }

    void ShutdownCompletesAfterAFailure()
    {
        TMForm& form = Fixture->Open();
        // The "12x" in ATEdit2 makes the destruction-time save fail part way.
        form.ATEdit[2]->setText("12x");  // pasted past the digit filter
        form.ATEdit[1]->setText("333");
        // Destruction saves without asking, and the bad field shows one error box titled with the
        // application title.
        Fixture->Destroy();
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'12x' is not a valid integer value.",
                                            TDialogIcon::Error)});
        // [TR] was saved before the failing step, and nothing of [ATS] was written.
        const QString text = QString::fromLatin1(Fixture->ReadFile("settings.ini"));
        QVERIFY(text.contains("[TR]"));
        QVERIFY(!text.contains("[ATS]"));
    }

    void TransientResponseSurvivesARestart()
    {
        TMForm* form = &Fixture->Open();
        form->ChannelList->setCurrentIndex(3);  // "+12V1"
        // setCurrentIndex does not emit activated; only user interaction does in Qt. So the signal
        // is emitted by hand to run the form's channel-change handler.
        emit form->ChannelList->activated(3);
        form->TRCEdit->setText("20");
        form->TRIEdit->setText("1000");
        form->cbTREnable->setChecked(true);
        form->bApplyTR->click();
        // Another channel, then back: the stored values come back.
        form->ChannelList->setCurrentIndex(0);
        emit form->ChannelList->activated(0);
        // Channel 1 has an empty record, which shows as "0".
        QCOMPARE(form->TRCEdit->text(), QString("0"));
        form->TRIEdit->setText("777");  // edited without Apply: lost on the next change
        form->ChannelList->setCurrentIndex(3);
        emit form->ChannelList->activated(3);
        QCOMPARE(form->TRCEdit->text(), QString("20"));
        QCOMPARE(form->TRIEdit->text(), QString("1000"));
        QVERIFY(form->cbTREnable->isChecked());

        // Restart rebuilds the form from the saved file, and the selection starts again at the
        // first channel.
        form = &Fixture->Restart();
        QCOMPARE(form->ChannelList->currentIndex(), 0);
        form->ChannelList->setCurrentIndex(3);
        emit form->ChannelList->activated(3);
        QCOMPARE(form->TRCEdit->text(), QString("20"));
        QCOMPARE(form->TRIEdit->text(), QString("1000"));
        QVERIFY(form->cbTREnable->isChecked());
        // Channel 1's record stays empty after the restart, so the "777" typed without Apply was
        // never stored.
        QCOMPARE(AppSettings.TransientParams[1].interval, uint16_t(0));
    }

    void ApplyKeepsWhatAnEmptyOrBadFieldCannotGive()
    {
        TMForm& form = Fixture->Open();
        // The record's fields are current, interval and enabled, in that order, as the checks
        // below read them.
        AppSettings.TransientParams[1] = {7, 300, false};
        form.TRCEdit->clear();
        form.TRIEdit->setText("450");
        form.cbTREnable->setChecked(true);
        // An empty current field leaves the stored 7 in place, while the interval and the enabled
        // flag are updated.
        form.bApplyTR->click();
        QCOMPARE(AppSettings.TransientParams[1].current, uint8_t(7));
        QCOMPARE(AppSettings.TransientParams[1].interval, uint16_t(450));
        QVERIFY(AppSettings.TransientParams[1].enabled);

        form.TRCEdit->setText("9");
        form.TRIEdit->setText("4 5");  // pasted
        form.cbTREnable->setChecked(false);
        // The current takes 9 before the interval fails to parse. After the error box, the
        // interval and the enabled flag keep their old values.
        form.bApplyTR->click();
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(), "'4 5' is not a valid integer value.",
                                            TDialogIcon::Error)});
        QCOMPARE(AppSettings.TransientParams[1].current, uint8_t(9));
        QCOMPARE(AppSettings.TransientParams[1].interval, uint16_t(450));
        QVERIFY(AppSettings.TransientParams[1].enabled);
        // A valid interval is put back so the save during teardown does not fail.
        form.TRIEdit->setText("0");
    }
};

TARVIK_TEST(MainFormTest)
#include "MainFormTest.moc"
