// The settings dialog driven as a user drives it: fields typed or pasted, entries chosen,
// buttons pressed, dialogs answered through the recorder; checked on screen, in settings.ini,
// in the configuration and in the window the configuration is applied to.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <map>

#include "PtyPeer.h"
#include "SettingsDialogSupport.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"
#include "config/ApplySettings.h"
#include "core/Conversions.h"
#include "core/LogFile.h"
#include "core/ProgramState.h"
#include "ui/MainForm.h"

namespace {

// Bytes the simulated stand writes back after the connect handshake; the tests that send them then
// wait up to two seconds for StandIdentified to become true.
const QByteArray Report = "!REP;Tarvik;ATE-12;2.14;2026-11-03;PSU-TS1;#";

// Tab indexes in the order the dialog shows its pages, as the first test checks: General is 0 and
// Thresholds is 5. ShowPage takes these values, and they are compared with Pages->currentIndex().
enum Page { General, Connection, Stand, PsuInfo, Graph, Thresholds };

// A settings.ini in which every value the dialog shows differs from its default.
const QByteArray UnusualFile =
    "[General]\r\nWriteLog=1\r\nLVRatio=1.5\r\nGVTimeout=250\r\nGUIColor1=1\r\nGUIColor2=2\r\nGUIColor3=3\r\n"
    "[Connection]\r\nPort=7\r\nSpeed=9600\r\nDataBits=7\r\nParity=odd\r\nStopBits=2\r\nHanshaking=XON/XOFF\r\n"
    "[Stand]\r\nM3V3=1\r\nM5V=2\r\nM5Vstb=3\r\nM12V1=4\r\nM12V2=5\r\nM12V3=6\r\nM12V4=7\r\nM12V5=8\r\nM12V6=9\r\n"
    "M12V7=10\r\nM12V8=11\r\nC3V3=1.5\r\nC5V=2.5\r\nC5Vstb=3.5\r\nC12V1=4.5\r\nC12V2=5.5\r\nC12V3=6.5\r\n"
    "C12V4=7.5\r\nC12V5=8.5\r\nC12V6=9.5\r\nC12V7=10.5\r\nC12V8=11.5\r\nMT1=1\r\nMT2=2\r\nMT3=3\r\nMT4=4\r\n"
    "AREF=2.5\r\nFADC=3\r\nFCPU=1000\r\nFMCK=2000\r\nMDAC=1\r\n"
    "[Graph]\r\nDotShape=2\r\nDotWidth=7\r\nDotHeight=8\r\n"
    "Color1=1\r\nColor2=2\r\nColor3=3\r\nColor4=4\r\nColor5=5\r\nColor6=6\r\nColor7=7\r\nColor8=8\r\nColor9=9\r\n"
    "Color10=10\r\nColor11=11\r\nColor12=12\r\nColor13=13\r\nColor14=14\r\nColor15=15\r\nColor16=16\r\n"
    "Color17=17\r\nColor18=18\r\nColor19=19\r\nColor20=20\r\nColor21=21\r\nColor22=22\r\nColor23=23\r\n"
    "Color24=24\r\nColor25=25\r\nColor26=26\r\nColor27=27\r\nColor28=28\r\n"
    "[Tresholds]\r\nVmin1=1\r\nVmax1=2\r\nImax1=3\r\nNmax1=4\r\nVmin2=1\r\nVmax2=2\r\nImax2=3\r\nNmax2=4\r\n"
    "Vmin3=1\r\nVmax3=2\r\nImax3=3\r\nNmax3=4\r\nVmin4=1\r\nVmax4=2\r\nImax4=3\r\nNmax4=4\r\n"
    "Vmin5=1\r\nVmax5=2\r\nImax5=3\r\nNmax5=4\r\nVmin6=1\r\nVmax6=2\r\nImax6=3\r\nNmax6=4\r\n"
    "Vmin7=1\r\nVmax7=2\r\nImax7=3\r\nNmax7=4\r\nVmin8=1\r\nVmax8=2\r\nImax8=3\r\nNmax8=4\r\n"
    "Vmin9=1\r\nVmax9=2\r\nImax9=3\r\nNmax9=4\r\nVmin10=1\r\nVmax10=2\r\nImax10=3\r\nNmax10=4\r\n"
    "Vmin11=1\r\nVmax11=2\r\nImax11=3\r\nNmax11=4\r\n"
    "[PSU]\r\nVendor=V\r\nModel=M\r\nCode=C\r\nSN=S\r\nPower=500\r\nMaxCurrent1=1\r\nMaxCurrent2=2\r\n"
    "MaxCurrent3=3\r\nMaxCurrent4=4\r\nMaxCurrent5=5\r\nMaxCurrent6=6\r\nMaxCurrent7=7\r\nMaxCurrent8=8\r\n"
    "MaxCurrent9=9\r\nMaxCurrent10=10\r\nMaxCurrent11=11\r\n";

using TShown = QMap<QString, QString>;

// Builds the text that ShownFields gives for the 28 graph colour lists once Default has reset
// them, keyed ColorBox1 to ColorBox28. Each value is the colour number in decimal, which is how a
// colour list's value is shown.
TShown DefaultColours()
{
    // Indexed by n - 1 because the list names count from 1. ColorBox2's 16747008 has no named
    // entry and shows as "#008AFF" in ColourListsOfferNamedAndCustomColours.
    const TColor defaults[28] = {255,   16747008, 16764672, 13555456, 7586560, 7069440, 65280,
                                 55155, 48788,    55246,    47838,    28143,   16715023, 16777215,
                                 8388608, 128,    255,      32768,    16711680, 65280,  55155,
                                 48788, 32896,    32768,    55246,    47838,   28143,   255};
    TShown shown;
    for (int n = 1; n <= 28; ++n)
        shown[QString("ColorBox%1").arg(n)] = QString::number(defaults[n - 1]);
    return shown;
}

// Builds the threshold fields as Default shows them, with three decimals except for Nmax. Channel
// 1 gets 3.135..3.465 (3.3 × 0.95 and × 1.05), channels 2 and 3 get 4.750..5.250, and channels 4
// to 11 get 11.400..12.600. Every channel gets Imax 30.000. Nmax is 50 for channels 1 to 3 and 120
// for the rest.
TShown DefaultThresholds()
{
    TShown shown;
    for (int n = 1; n <= 11; ++n) {
        const bool low = n == 1;
        const bool five = n == 2 || n == 3;
        shown[QString("Vmin%1").arg(n)] = low ? "3.135" : five ? "4.750" : "11.400";
        shown[QString("Vmax%1").arg(n)] = low ? "3.465" : five ? "5.250" : "12.600";
        shown[QString("Imax%1").arg(n)] = "30.000";
        shown[QString("Nmax%1").arg(n)] = n <= 3 ? "50" : "120";
    }
    return shown;
}

// Builds the maximum currents Default puts into PSUC1Edit to PSUC11Edit. The same figures are the
// track-bar ranges the main window starts with: channel 1 is 20, channel 4 is 25 and channel 7 is
// 30.
TShown DefaultCurrents()
{
    const char* currents[11] = {"20", "25", "10", "25", "25", "25", "30", "30", "30", "30", "30"};
    TShown shown;
    for (int n = 1; n <= 11; ++n)
        shown[QString("PSUC%1Edit").arg(n)] = currents[n - 1];
    return shown;
}

// Merges two maps. a is taken by value, so the caller's map is not touched, and an entry of b
// replaces an entry of a with the same key. Joining {"DWEdit","2"} with {"DWEdit","5"} gives "5".
TShown Joined(TShown a, const TShown& b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a[it.key()] = it.value();
    return a;
}

// The configuration values the failure cases look at, by the name of the field that edits them.
QString Stored(const QString& name)
{
    // The lambdas capture this reference, so each one reads the global configuration at the moment
    // Stored is called. Only the lambda for the requested name runs. The result is the state after
    // OK has already failed.
    const TAppSettings& s = AppSettings;
    // Each field maps to the configuration member it fills. The arrays are read at index 11 for
    // the eleventh channel or value: PSUC11Edit, M12V8Edit (the eleventh M value after M3V3, M5V,
    // M5Vstb and M12V1..M12V7), and the channel-11 limits. The log flag uses the same
    // "ticked"/"clear" words that Enter and Shown use.
    const std::map<QString, std::function<QString()>> values = {
        {"cbEnableLog", [&] { return QString(s.WriteLog ? "ticked" : "clear"); }},
        {"LVRatioEdit", [&] { return QString::number(s.LVRatio); }},
        {"GVTimerEdit", [&] { return QString::number(s.GVTimeout); }},
        {"DotShapeList", [&] { return QString::number(s.DotShape); }},
        {"PSUVendorEdit", [&] { return s.DutDescription.Vendor; }},
        {"PSUC11Edit", [&] { return QString::number(s.DutDescription.MaxCurrent[11]); }},
        {"PortList", [&] { return QString::number(s.COMSettings.Port); }},
        {"M12V8Edit", [&] { return QString::number(s.CalibrationSet.MValue[11]); }},
        {"AREFEdit", [&] { return QString::number(s.CalibrationSet.AREF); }},
        {"MdacList", [&] { return QString::number(s.CalibrationSet.MDAC); }},
        {"Imax11", [&] { return QString::number(s.ChannelThresholds[11].Imax); }},
        {"Vmax11", [&] { return QString::number(s.ChannelThresholds[11].Vmax); }},
        {"Nmax11", [&] { return QString::number(s.ChannelThresholds[11].Nmax); }},
    };
    const auto it = values.find(name);
    // A name missing from the map returns "<not listed>". A data row whose `before` field is not
    // listed therefore fails its comparison rather than reading some other value.
    return it == values.end() ? QString("<not listed>") : it->second();
}

// Puts a value into a field: an entry of a list, a tick, or pasted text.
void Enter(TSettingsDialogFixture& fixture, const QString& name, const QString& value)
{
    // The value is applied according to the control's type. A check box is ticked only by the
    // exact text "ticked", and any other text clears it. A combo box is set through Choose with an
    // entry's text. Anything else is pasted, which skips the key filters that typing goes through
    // (see KeyFiltersAndLengths).
    QWidget* control = fixture.Find(name);
    if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setChecked(value == "ticked");
    else if (qobject_cast<QComboBox*>(control))
        fixture.Choose(name, value);
    else
        fixture.Paste(name, value);
}

// The colour of the swatch the selected entry of a colour list shows.
QColor SwatchColour(const TColorList& list)
{
    // Renders the current entry's icon at 24 × 12 and reads the pixel at (12, 6). The comparison
    // therefore rests on the middle of the swatch rather than on its edge.
    const QImage image = list.itemIcon(list.currentIndex()).pixmap(24, 12).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// One notch of the mouse wheel over a control: up (away from the user) or down.
void Wheel(QWidget* control, bool up)
{
    // The centre of the control in its own coordinates. The same point, mapped to global
    // coordinates, fills the event's global position.
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    // An angle delta of ±120 is one notch in Qt's units of an eighth of a degree. The event
    // carries no pixel delta, buttons or modifiers, no scroll phase, and is not inverted. A
    // positive y value is a turn away from the user.
    QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event synchronously, so the list has already moved when Wheel returns
    // and the next check can read it at once.
    QApplication::sendEvent(control, &event);
}

} // namespace

// Each private slot is a QtTest case that drives the settings dialog through the fixture. Fixture
// is rebuilt before every case and data row, so files, configuration and recorded dialogs never
// carry over between them.
class SettingsFormTest : public QObject {
    Q_OBJECT
    std::optional<TSettingsDialogFixture> Fixture;

    // Builds the text the dialog recorder logs for an error box titled with the application title.
    // It is compared with the result of Dialogs.TakeAll().
    QString Error(const QString& text) { return DescribeDialog("Error", ApplicationTitle(), text, TDialogIcon::Error); }

private slots:
    // QtTest calls init before every test function and every data row. emplace destroys any
    // fixture still held before it builds a new one.
    void init() { Fixture.emplace(); }
    // QtTest calls cleanup after every test function and data row.
    void cleanup() { TARVIK_FINISH_DIALOG(Fixture); }

    // Opening the dialog from the menu runs it modally, and trigger() returns only after the
    // dialog closes. The checks are therefore queued with a zero-delay timer, which fires inside
    // the dialog's own event loop.
    void TheMenuOpensAFreshDialogOnTheGeneralPage()
    {
        TMForm& form = Fixture->Open();
        QStringList seen;
        // Runs inside the modal dialog once it is up.
        const auto whenOpen = [&seen](std::function<void(TSettingsForm&)> steps) {
            // steps is copied into the timer lambda because whenOpen returns before the timer
            // fires. seen is captured by reference and stays alive, since trigger() does not
            // return until the lambda has run.
            QTimer::singleShot(0, [&seen, steps] {
                // If no settings dialog is the active modal widget, "no dialog" is recorded so
                // that the final comparison shows the problem.
                auto* dialog = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget());
                if (!dialog) {
                    seen << "no dialog";
                    return;
                }
                steps(*dialog);
                // Steps that leave the dialog open are followed by a reject. Without it, exec
                // would never return and trigger() would block the test.
                if (dialog->isVisible())
                    dialog->reject();
            });
        };
        whenOpen([&seen](TSettingsForm& d) {
            QStringList tabs;
            // Records each tab as objectName=tabText, in tab order, so both the widget names and
            // the captions are checked.
            for (int i = 0; i < d.Pages->count(); ++i)
                tabs << d.Pages->widget(i)->objectName() + "=" + d.Pages->tabText(i);
            seen << d.windowTitle() << QString("%1x%2").arg(d.width()).arg(d.height()) << tabs.join(", ")
                 << QString::number(d.Pages->currentIndex()) << d.LVRatioEdit->text();
            QStringList ports;
            for (int i = 0; i < d.PortList->count(); ++i)
                ports << d.PortList->itemText(i);
            // The port list is summarised by its count, its first entry and its last entry: 32
            // entries, COM1 to COM32.
            seen << QString::number(ports.size()) + " " + ports.first() + ".." + ports.last();
            // Edits, then another page, then Cancel.
            d.LVRatioEdit->setText("1.5");
            // The page is moved away from the first one before Cancel. This lets the second
            // opening show that the page choice is not remembered.
            d.Pages->setCurrentIndex(Thresholds);
            d.bCancel->click();
        });
        // Returns only after the queued steps have closed the dialog.
        form.mSettings->trigger();
        // Expected values: title "Settings", a 600 × 667 dialog, six tabs in the order of Page,
        // page 0 in front, and the default ratio 0.800.
        QCOMPARE(seen, (QStringList{"Settings", "600x667",
                                    "AdvOfficePage4=General, pgConnection=Connection, pgStand=Stand, pgPSUInfo=PSU Info, "
                                    "AdvOfficePage1=Graph, AdvOfficePage2=Channel tresholds",
                                    "0", "0.800", "32 COM1..COM32"}));
        // The 1.5 typed before Cancel did not reach the configuration.
        QCOMPARE(AppSettings.LVRatio, 0.8f);
        // After it closes, the dialog is no longer a child of the main form. Every opening
        // therefore builds a new dialog from the configuration.
        QVERIFY(form.findChildren<TSettingsForm*>().isEmpty());  // freed when it closed

        // The next opening starts from the configuration again, on the first page.
        seen.clear();
        whenOpen([&seen](TSettingsForm& d) {
            // Page 0 and 0.800 again, although the previous dialog was left on Thresholds with 1.5
            // typed in.
            seen << QString::number(d.Pages->currentIndex()) << d.LVRatioEdit->text();
            d.bOk->click();
            // The result is read straight after the click, while the lambda still holds the
            // dialog.
            seen << (d.result() == QDialog::Accepted ? "accepted" : "not accepted");
        });
        form.mSettings->trigger();
        QCOMPARE(seen, (QStringList{"0", "0.800", "accepted"}));
        // OK with nothing changed still writes settings.ini, and the ratio is saved with three
        // decimals.
        QCOMPARE(Fixture->Key("General", "LVRatio"), QString("0.800"));
        QVERIFY(form.findChildren<TSettingsForm*>().isEmpty());
    }

    void TheCloseBoxIsCancel()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("LVRatioEdit", "2");
        // Closing a QDialog rejects it, so the close box behaves like Cancel.
        dialog.close();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(AppSettings.LVRatio, 0.8f);
        // The fixture starts without a settings.ini. Its absence after the close shows that
        // nothing was written.
        QVERIFY(!QFile::exists(Fixture->Path("settings.ini")));
    }

    void ShowSettingsFormats_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        const QByteArray none;
        QTest::newRow("ratio 0.8") << none << "LVRatioEdit" << "0.800";
        // Real values are rounded to five significant digits and then shown with three decimals:
        // 1.23456 becomes 1.2346 and is shown as 1.235.
        QTest::newRow("ratio rounded to five digits") << QByteArray("[General]\r\nLVRatio=1.23456\r\n") << "LVRatioEdit"
                                                      << "1.235";
        QTest::newRow("polling") << none << "GVTimerEdit" << "100";
        QTest::newRow("logging off") << none << "cbEnableLog" << "clear";
        QTest::newRow("logging on") << QByteArray("[General]\r\nWriteLog=1\r\n") << "cbEnableLog" << "ticked";
        QTest::newRow("M 15.916") << none << "M3V3Edit" << "15.916";
        // The same rounding makes 123.456789 into 123.46, shown as "123.460" rather than the
        // "123.457" that three-decimal rounding alone would give.
        QTest::newRow("M five digits") << QByteArray("[Stand]\r\nM12V8=123.456789\r\n") << "M12V8Edit" << "123.460";
        QTest::newRow("C 5.7") << none << "C5VEdit" << "5.700";
        QTest::newRow("MT 0") << none << "MT4Edit" << "0.000";
        QTest::newRow("AREF 3.3") << none << "AREFEdit" << "3.300";
        QTest::newRow("FCPU") << none << "FCPUEdit" << "18432000";
        QTest::newRow("MDAC 0") << none << "MdacList" << "0";
        QTest::newRow("MDAC 1") << QByteArray("[Stand]\r\nMDAC=1\r\n") << "MdacList" << "1";
        QTest::newRow("Vmin 3.135") << none << "Vmin1" << "3.135";
        QTest::newRow("Vmax 12.6") << none << "Vmax11" << "12.600";
        QTest::newRow("Imax 30") << none << "Imax5" << "30.000";
        QTest::newRow("Nmax 50") << none << "Nmax3" << "50";
        QTest::newRow("Nmax 120") << none << "Nmax4" << "120";
        QTest::newRow("port 1") << none << "PortList" << "COM1";
        QTest::newRow("port 32") << QByteArray("[Connection]\r\nPort=32\r\n") << "PortList" << "COM32";
        // A port number outside the 32 entries leaves the list with no selection.
        QTest::newRow("port 33 matches nothing") << QByteArray("[Connection]\r\nPort=33\r\n") << "PortList" << "<none>";
        QTest::newRow("speed") << none << "PortSpeedList" << "115200";
        QTest::newRow("speed not offered") << QByteArray("[Connection]\r\nSpeed=250000\r\n") << "PortSpeedList"
                                           << "<none>";
        QTest::newRow("data bits") << none << "PortDataBitsList" << "8";
        QTest::newRow("data bits not offered") << QByteArray("[Connection]\r\nDataBits=9\r\n") << "PortDataBitsList"
                                               << "<none>";
        // Parity and handshaking are matched regardless of case, so the file's "EVEN" selects the
        // entry "even".
        QTest::newRow("parity in capitals") << QByteArray("[Connection]\r\nParity=EVEN\r\n") << "PortParityList"
                                            << "even";
        QTest::newRow("stop bits 1.5") << QByteArray("[Connection]\r\nStopBits=1.5\r\n") << "PortStopbitsList"
                                       << "1.5";
        QTest::newRow("handshaking, other case") << QByteArray("[Connection]\r\nHanshaking=rts/cts+xon/xoff\r\n")
                                                 << "PortHandshakingList" << "RTS/CTS+XON/XOFF";
        QTest::newRow("handshaking not offered") << QByteArray("[Connection]\r\nHanshaking=DTR\r\n")
                                                 << "PortHandshakingList" << "<none>";
        // DotShape is an index into the shape list, and 2 selects "Rhombus".
        QTest::newRow("dot shape") << QByteArray("[Graph]\r\nDotShape=2\r\n") << "DotShapeList" << "Rhombus";
        QTest::newRow("dot width") << none << "DWEdit" << "5";
        QTest::newRow("colour") << QByteArray("[Graph]\r\nColor7=1193046\r\n") << "ColorBox7" << "1193046";
        QTest::newRow("GUI colour") << none << "GUIColorBox3" << "14942207";
        QTest::newRow("vendor") << QByteArray("[PSU]\r\nVendor=Acme Power\r\n") << "PSUVendorEdit" << "Acme Power";
        QTest::newRow("power") << none << "PSUPowerEdit" << "0";
        QTest::newRow("+5Vstb current") << none << "PSUC3Edit" << "10";
    }
    void ShowSettingsFormats()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        // Rows with an empty file write nothing and so test the defaults.
        if (!file.isEmpty())
            Fixture->WriteFile("settings.ini", file);
        Fixture->OpenDialog();
        QCOMPARE(Fixture->Shown(control), shown);
    }

    // Rows give a page and the fields whose shown text changes when Default is pressed on that
    // page. The Stand page changes nothing. PSU Info changes only the currents. General resets the
    // ratio, shown as "0.80" with two decimals, and the GUI colours, while the log tick and
    // polling interval from the file stay as they were. Graph resets to a 2 × 2 rectangle, unlike
    // the width 5 shown when no file exists.
    void DefaultRestoresOnlyThePageShown_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<TShown>("changed");
        QTest::newRow("General") << int(General)
                                 << TShown{{"LVRatioEdit", "0.80"},
                                           {"GUIColorBox1", "15135487"},
                                           {"GUIColorBox2", "15132415"},
                                           {"GUIColorBox3", "14942207"}};
        QTest::newRow("Connection") << int(Connection)
                                    << TShown{{"PortList", "COM1"},       {"PortSpeedList", "115200"},
                                              {"PortDataBitsList", "8"},  {"PortParityList", "none"},
                                              {"PortStopbitsList", "1"},  {"PortHandshakingList", "none"}};
        QTest::newRow("Stand changes nothing") << int(Stand) << TShown{};
        QTest::newRow("PSU Info: the currents") << int(PsuInfo) << DefaultCurrents();
        QTest::newRow("Graph: 2 x 2 dots") << int(Graph)
                                           << Joined(TShown{{"DotShapeList", "Rectangle"}, {"DWEdit", "2"}, {"DHEdit", "2"}},
                                                     DefaultColours());
        QTest::newRow("Channel tresholds") << int(Thresholds) << DefaultThresholds();
    }
    void DefaultRestoresOnlyThePageShown()
    {
        QFETCH(int, page);
        QFETCH(TShown, changed);
        // Every value in this file differs from its default, so any field that Default resets
        // shows up as a difference.
        Fixture->WriteFile("settings.ini", UnusualFile);
        TSettingsForm& dialog = Fixture->OpenDialog();
        const TShown before = Fixture->ShownFields();
        // Vmin1 shows the file's 1 as "1.000". This proves the file was read, so unchanged
        // defaults cannot hide a missed read.
        QCOMPARE(before.value("Vmin1"), QString("1.000"));  // the file was read
        Fixture->ShowPage(page);
        dialog.bDefault->click();
        const TShown after = Fixture->ShownFields();
        // Default neither adds nor removes fields, so the two snapshots have the same keys.
        QCOMPARE(after.keys(), before.keys());
        TShown differences;
        // Keeps only the fields whose text changed, each with its new text, for comparison with
        // the row's expected map.
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value())
                differences[it.key()] = it.value();
        QCOMPARE(differences, changed);
        // Nothing is taken until OK.
        QCOMPARE(AppSettings.ChannelThresholds[1].Vmin, 1.0f);
        QCOMPARE(AppSettings.DotWidth, uint8_t(7));
    }

    // Thresholds are stored as single-precision values and written to the file as doubles with up
    // to 15 significant digits, trailing zeros dropped. 3.135f widens to 3.1349999904632568 and is
    // written as "3.13499999046326". 4.75 is exact in single precision and is written as "4.75".
    void DefaultThresholdsThenOkSaveTheirExactValues()
    {
        Fixture->WriteFile("settings.ini", UnusualFile);
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->ShowPage(Thresholds);
        dialog.bDefault->click();
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Fixture->Key("Tresholds", "Vmin1"), QString("3.13499999046326"));
        QCOMPARE(Fixture->Key("Tresholds", "Vmax1"), QString("3.46499991416931"));
        QCOMPARE(Fixture->Key("Tresholds", "Imax1"), QString("30"));
        QCOMPARE(Fixture->Key("Tresholds", "Nmax1"), QString("50"));
        QCOMPARE(Fixture->Key("Tresholds", "Vmin2"), QString("4.75"));
        QCOMPARE(Fixture->Key("Tresholds", "Nmax11"), QString("120"));
        QCOMPARE(AppSettings.ChannelThresholds[1].Vmin, 3.135f);
        QCOMPARE(AppSettings.ChannelThresholds[11].Vmax, 12.6f);
        // The other pages kept what the file held.
        QCOMPARE(Fixture->Key("Graph", "DotWidth"), QString("7"));
        QCOMPARE(Fixture->Key("Stand", "M12V8"), QString("11.000"));
    }

    // With no edits, OK writes every field back to its own key. Reals on General and Stand use
    // three decimals, thresholds and integers use their shortest form, and list values keep the
    // file's spelling. Section and key names match those the file already uses, such as Tresholds
    // and Hanshaking.
    void OkSavesEveryPageFromItsFields()
    {
        Fixture->WriteFile("settings.ini", UnusualFile);
        TSettingsForm& dialog = Fixture->OpenDialog();
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Each field went to its own key, in the file's forms.
        const QList<std::array<QString, 3>> keys = {
            {"General", "WriteLog", "1"},      {"General", "LVRatio", "1.500"},    {"General", "GVTimeout", "250"},
            {"General", "GUIColor3", "3"},     {"Connection", "Port", "7"},        {"Connection", "Speed", "9600"},
            {"Connection", "DataBits", "7"},   {"Connection", "Parity", "odd"},    {"Connection", "StopBits", "2"},
            {"Connection", "Hanshaking", "XON/XOFF"}, {"Stand", "M3V3", "1.000"},  {"Stand", "C12V8", "11.500"},
            {"Stand", "MT4", "4.000"},         {"Stand", "AREF", "2.500"},         {"Stand", "FADC", "3"},
            {"Stand", "FCPU", "1000"},         {"Stand", "FMCK", "2000"},          {"Stand", "MDAC", "1"},
            {"Graph", "DotShape", "2"},        {"Graph", "DotWidth", "7"},         {"Graph", "DotHeight", "8"},
            {"Graph", "Color1", "1"},          {"Graph", "Color28", "28"},         {"Tresholds", "Vmin11", "1"},
            {"Tresholds", "Imax6", "3"},       {"Tresholds", "Nmax9", "4"},        {"PSU", "Vendor", "V"},
            {"PSU", "SN", "S"},                {"PSU", "Power", "500"},            {"PSU", "MaxCurrent11", "11"},
        };
        // On failure the message shows the section, the key and the value actually found.
        for (const auto& [section, key, value] : keys)
            QVERIFY2(Fixture->Key(section, key) == value, qPrintable(section + "/" + key + "=" + Fixture->Key(section, key)));
    }

    // The PSU Info page names the limits profile the product is judged by; the station and the
    // operator go to [Station]. A dialog left as it was adds no key to the file.
    void TheLimitsProfileAndTheStationAreKept()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        QComboBox* profiles = Fixture->List("LimitsProfileList");
        // The profile list opens on its unnamed first entry.
        QCOMPARE(profiles->currentText(), QString("(none named: ATX 2.x)"));
        dialog.bOk->click();
        // A dialog confirmed without changes writes neither a profile key nor a [Station] section.
        QVERIFY(!Fixture->ReadFile("settings.ini").contains("LimitsProfile"));
        QVERIFY(!Fixture->ReadFile("settings.ini").contains("[Station]"));

        TSettingsForm& again = Fixture->OpenDialog();
        profiles = Fixture->List("LimitsProfileList");
        // Requiring an index above 0 makes sure the entry chosen is a named profile and not the
        // unnamed first entry.
        const int atx3 = profiles->findText("ATX 3.x");
        QVERIFY(atx3 > 0);
        profiles->setCurrentIndex(atx3);
        Fixture->Edit("StationEdit")->setText("Line 2");
        Fixture->Edit("OperatorEdit")->setText("Ann");
        again.bOk->click();
        // The chosen profile goes under [PSU], while station and operator go under their own
        // [Station] section.
        QCOMPARE(Fixture->Key("PSU", "LimitsProfile"), QString("ATX 3.x"));
        QCOMPARE(Fixture->Key("Station", "Station"), QString("Line 2"));
        QCOMPARE(Fixture->Key("Station", "Operator"), QString("Ann"));
        QCOMPARE(AppSettings.DutDescription.LimitsProfile, QString("ATX 3.x"));
        QCOMPARE(AppSettings.Station, QString("Line 2"));

        // Read back at the next start.
        Fixture->CloseDialog();
        // Restart rebuilds the program from the saved file, so the reopened dialog shows what was
        // read back.
        Fixture->Restart();
        Fixture->OpenDialog();
        QCOMPARE(Fixture->List("LimitsProfileList")->currentText(), QString("ATX 3.x"));
        QCOMPARE(Fixture->Edit("OperatorEdit")->text(), QString("Ann"));
    }

    // Each row names a failing field, its text and the expected message. It also names a field
    // taken earlier in the order OK reads the fields, the value entered there, and what Stored
    // must then report. List values are stored as numbers, so Rhombus is stored as 2 and COM5 as
    // 5.
    void TheFirstFieldThatFailsStopsOk_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("before");       // a field taken before the failing one
        QTest::addColumn<QString>("beforeValue");
        QTest::addColumn<QString>("beforeStored");
        // Reals use the point as decimal separator, so "3,3" is refused. "1e39" exceeds the
        // largest single-precision value (about 3.4e38) and is also refused.
        const QString real = "'%1' is not a valid floating point value.";
        const QString whole = "'%1' is not a valid integer value.";
        QTest::newRow("only a full stop") << "LVRatioEdit" << "." << real.arg(".") << "cbEnableLog" << "ticked"
                                          << "ticked";
        QTest::newRow("empty interval") << "GVTimerEdit" << "" << whole.arg("") << "LVRatioEdit" << "1.5" << "1.5";
        QTest::newRow("dot width with a point") << "DWEdit" << "." << whole.arg(".") << "DotShapeList" << "Rhombus"
                                                << "2";
        QTest::newRow("empty current") << "PSUC11Edit" << "" << whole.arg("") << "PSUVendorEdit" << "Acme"
                                       << "Acme";
        QTest::newRow("two points") << "M12V8Edit" << "1.2.3" << real.arg("1.2.3") << "PortList" << "COM5" << "5";
        QTest::newRow("whole number with exponent") << "FMCKEdit" << "4.8e7" << whole.arg("4.8e7") << "AREFEdit"
                                                    << "2.5" << "2.5";
        QTest::newRow("a comma in a limit") << "Vmin1" << "3,3" << real.arg("3,3") << "MdacList" << "1" << "1";
        QTest::newRow("too large for single precision") << "Imax11" << "1e39" << real.arg("1e39") << "M12V8Edit"
                                                        << "16" << "16";
        QTest::newRow("last field") << "Nmax11" << "1.5" << whole.arg("1.5") << "Imax11" << "25" << "25";
    }
    void TheFirstFieldThatFailsStopsOk()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, before);
        QFETCH(QString, beforeValue);
        QFETCH(QString, beforeStored);
        TSettingsForm& dialog = Fixture->OpenDialog();
        // The earlier field is set first, so the row can show that it was taken before the failure
        // stopped OK.
        Enter(*Fixture, before, beforeValue);
        Fixture->Paste(field, text);
        // Nmax11 is the last field OK reads. Its 99 stays out of the configuration, which stays at
        // 120. The step is skipped when Nmax11 is itself the failing field.
        if (field != "Nmax11")
            Fixture->Paste("Nmax11", "99");  // after every other field: never reached
        dialog.bOk->click();
        // Exactly one error box is shown, carrying the row's message.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error(message)});
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The earlier field's value is already in the configuration although OK failed, while
        // settings.ini is still not written.
        QCOMPARE(Stored(before), beforeStored);
        QCOMPARE(Stored("Nmax11"), QString("120"));
        QVERIFY(!QFile::exists(Fixture->Path("settings.ini")));

        // Put right, the same dialog saves.
        Fixture->Paste(field, field == "LVRatioEdit" ? "0.5" : "7");
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFile::exists(Fixture->Path("settings.ini")));
    }

    // Each file holds a value that matches no entry of the list. The row then names an entry to
    // choose and the key text it must be saved as: COM4 is saved as 4, Circuit as shape 1 and MDAC
    // entry "1" as 1.
    void AListWithoutSelectionStopsOkUntilAnEntryIsChosen_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("saved");
        QTest::newRow("speed 250000") << QByteArray("[Connection]\r\nSpeed=250000\r\n") << "PortSpeedList" << "57600"
                                      << "Connection" << "Speed" << "57600";
        QTest::newRow("data bits 9") << QByteArray("[Connection]\r\nDataBits=9\r\n") << "PortDataBitsList" << "7"
                                     << "Connection" << "DataBits" << "7";
        QTest::newRow("parity") << QByteArray("[Connection]\r\nParity=?\r\n") << "PortParityList" << "mark"
                                << "Connection" << "Parity" << "mark";
        QTest::newRow("stop bits") << QByteArray("[Connection]\r\nStopBits=3\r\n") << "PortStopbitsList" << "1.5"
                                   << "Connection" << "StopBits" << "1.5";
        QTest::newRow("handshaking") << QByteArray("[Connection]\r\nHanshaking=DTR\r\n") << "PortHandshakingList"
                                     << "RTS on TX" << "Connection" << "Hanshaking" << "RTS on TX";
        // The index lists too: an unmatched port, dot shape or MDAC would otherwise be saved as
        // port 0, shape 255 or MDAC 255.
        QTest::newRow("port 40") << QByteArray("[Connection]\r\nPort=40\r\n") << "PortList" << "COM4"
                                 << "Connection" << "Port" << "4";
        QTest::newRow("dot shape 5") << QByteArray("[Graph]\r\nDotShape=5\r\n") << "DotShapeList" << "Circuit"
                                     << "Graph" << "DotShape" << "1";
        QTest::newRow("MDAC 2") << QByteArray("[Stand]\r\nMDAC=2\r\n") << "MdacList" << "1" << "Stand" << "MDAC"
                                << "1";
    }
    void AListWithoutSelectionStopsOkUntilAnEntryIsChosen()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        Fixture->WriteFile("settings.ini", file);
        TSettingsForm& dialog = Fixture->OpenDialog();
        // The list opens with no selection.
        QCOMPARE(Fixture->Shown(list), QString("<none>"));
        dialog.bOk->click();
        // OK stops at the list with no selection and reports index -1.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error("List index out of bounds (-1)")});
        QVERIFY(dialog.isVisible());
        // The file is left byte for byte as it was written.
        QCOMPARE(Fixture->ReadFile("settings.ini"), file);
        Fixture->Choose(list, entry);
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Fixture->Key(section, key), saved);
    }

    // Rows give whether the stand is identified, the ratio typed, and the bytes the stand
    // receives. The ratio is sent multiplied by 100, with at least three digits: 1.25 is sent as
    // 125, 12 as 1200 and 0.8 as 080. A stand that is connected but not identified receives
    // nothing.
    void TheLoadRatioGoesToTheStandOnlyWhileItIsIdentified_data()
    {
        QTest::addColumn<bool>("identified");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("identified, 1.25") << true << "1.25" << QByteArray("!SLC;125;#");
        QTest::newRow("identified, 12: four digits") << true << "12" << QByteArray("!SLC;1200;#");
        QTest::newRow("identified, 0.8") << true << "0.8" << QByteArray("!SLC;080;#");
        QTest::newRow("connected, not identified") << false << "1.25" << QByteArray();
    }
    void TheLoadRatioGoesToTheStandOnlyWhileItIsIdentified()
    {
        QFETCH(bool, identified);
        QFETCH(QString, ratio);
        QFETCH(QByteArray, sent);
        // No polling, so the line carries only what OK sends.
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=0\r\n");
        TPtyPeer stand(Fixture->Dir(), 1);
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        // Connecting first sends "!!!;#". Reading it here clears the line, so later reads see only
        // what OK sends.
        QCOMPARE(stand.ReadUntil("!!!;#", 2000), QByteArray("!!!;#"));
        if (identified) {
            stand.Write(Report);
            // Waits up to two seconds for the program to process the stand's report.
            QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 2000);
        }
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("LVRatioEdit", ratio);
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Collects whatever arrives within 300 ms, which is empty in the row without
        // identification.
        QCOMPARE(stand.ReadFor(300), sent);
        // The saved ratio follows FormatFixed with the arguments 7 and 3, so 1.25 is saved as
        // "1.250".
        QCOMPARE(Fixture->Key("General", "LVRatio"), FormatFixed(ratio.toDouble(), 7, 3));
        Fixture->CloseDialog();
        form.bDisconnect->click();
    }

    // OK applies the configuration to the open main window. Logging opens a log file. GUI colour 1
    // paints channel 1's group box, colour 2 paints channels 2 and 3, and colour 3 paints channels
    // 4 to 11.
    void OkAppliesTheConfigurationToTheWindow()
    {
        TMForm& form = Fixture->Open();
        QVERIFY(!LogOpen);
        // Front-panel fields edited before: saved by OK, so re-reading [ATS] brings them back.
        form.ATEdit[1]->setText("300");
        form.ATEdit[6]->setText("150");
        TSettingsForm& dialog = Fixture->OpenDialog();
        dialog.cbEnableLog->setChecked(true);
        Fixture->Choose("GUIColorBox1", "Red");
        Fixture->Choose("GUIColorBox2", "Navy");
        Fixture->Choose("GUIColorBox3", "Teal");
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(LogOpen);
        // Turning logging on creates exactly one file in the log directory.
        QCOMPARE(QDir(Fixture->Path("log")).entryList(QDir::Files).size(), 1);
        const auto background = [&form](int n) { return form.CHGB[n]->palette().color(QPalette::Window); };
        // Red is stored as 255 and painted as QColor(255, 0, 0), so red sits in the low byte of
        // the stored number.
        QCOMPARE(background(1), QColor(255, 0, 0));
        QCOMPARE(background(2), QColor(0, 0, 128));
        QCOMPARE(background(3), QColor(0, 0, 128));
        QCOMPARE(background(4), QColor(0, 128, 128));
        QCOMPARE(background(11), QColor(0, 128, 128));
        // Front-panel values typed before the dialog opened reach the file, and the re-read puts
        // them back into the fields unchanged.
        QCOMPARE(Fixture->Key("ATS", "l_max_power"), QString("300"));
        QCOMPARE(Fixture->Key("ATS", "steps"), QString("150"));
        QCOMPARE(form.ATEdit[1]->text(), QString("300"));
        QCOMPARE(form.ATEdit[6]->text(), QString("150"));
        QCOMPARE(Fixture->Key("General", "GUIColor1"), QString("255"));
    }

    // Rows: confirm with OK, or close with Cancel.
    void AChangeOfMaxCurrentGivesTheTrackBarItsNewRangeAtOnce_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void AChangeOfMaxCurrentGivesTheTrackBarItsNewRangeAtOnce()
    {
        QFETCH(bool, ok);
        TMForm& form = Fixture->Open();
        // The bars start with the default maximum currents, 25 for channel 4 and 30 for channel 7.
        QCOMPARE(form.PSUCBar[4]->maximum(), 25);
        QCOMPARE(form.PSUCBar[7]->maximum(), 30);
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->ShowPage(PsuInfo);
        Fixture->Paste("PSUC4Edit", "12");
        Fixture->Paste("PSUC7Edit", "40");
        (ok ? dialog.bOk : dialog.bCancel)->click();
        // OK sets the new ranges immediately and Cancel keeps the old ones. Channel 1, which was
        // not edited, keeps 20 in both cases.
        QCOMPARE(form.PSUCBar[4]->maximum(), ok ? 12 : 25);
        QCOMPARE(form.PSUCBar[7]->maximum(), ok ? 40 : 30);
        QCOMPARE(form.PSUCBar[1]->maximum(), 20);
        // No load set: the bars stand at 0 A, which is their bottom end.
        QCOMPARE(form.PSUCBar[4]->value(), form.PSUCBar[4]->maximum());
        // The current field of a bar at its zero end shows 0.
        QCOMPARE(form.PSUCEdit[4]->text(), QString("0"));
    }

    // The front-panel fields are checked as integers during OK, after the dialog's own fields have
    // been read and before the file is written.
    void AFrontPanelFieldThatIsNoNumberStopsOkBeforeTheSave()
    {
        TMForm& form = Fixture->Open();
        form.ATEdit[3]->setText("1x");  // pasted: the digit filter does not see it
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("LVRatioEdit", "1.1");
        dialog.bOk->click();
        // The front-panel text is reported with the same integer message as a dialog field.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error("'1x' is not a valid integer value.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(AppSettings.LVRatio, 1.1f);  // taken before the front panel failed
        // The failure comes before the save, so no file exists.
        QVERIFY(!QFile::exists(Fixture->Path("settings.ini")));
        form.ATEdit[3]->setText("1");  // so that the shutdown can save the front panel
    }

    // A directory named settings.ini makes the file impossible to write while leaving the path in
    // place.
    void ARefusedWriteKeepsTheDialogOpen()
    {
        QVERIFY(QDir(Fixture->Dir()).mkdir("settings.ini"));
        TSettingsForm& dialog = Fixture->OpenDialog();
        dialog.bOk->click();
        // The message quotes the full path of the file.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error("Unable to write to " + Fixture->Path("settings.ini") + ".")});
        QVERIFY(dialog.isVisible());
        // A failed write leaves the dialog open and not accepted.
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(QDir(Fixture->Dir()).rmdir("settings.ini"));  // so that the shutdown can save
    }

    // Each row gives a field, the keys typed into it, and the text that remains. The ratio keeps
    // digits and the point. The polling field lets the point through. Calibration fields drop "+"
    // and ",". FCPU drops "e". One-character fields keep the first accepted key, so ".3" leaves
    // ".". Power keeps four digits and currents two. Limits and vendor accept every key.
    void KeyFiltersAndLengths_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ratio: digits and point") << "LVRatioEdit" << "1a.2-5 " << "1.25";
        QTest::newRow("polling: the number filter") << "GVTimerEdit" << "2x.5" << "2.5";
        QTest::newRow("calibration") << "M12V8Edit" << "+15,9.16" << "159.16";
        QTest::newRow("FCPU") << "FCPUEdit" << "18e6" << "186";
        QTest::newRow("dot width: one character") << "DWEdit" << "a79" << "7";
        QTest::newRow("dot height") << "DHEdit" << ".3" << ".";
        QTest::newRow("power: digits, four at most") << "PSUPowerEdit" << "12.3x456" << "1234";
        QTest::newRow("current: digits, two at most") << "PSUC7Edit" << "3.5A7" << "35";
        QTest::newRow("limits take anything") << "Vmin1" << "1a.2-" << "1a.2-";
        QTest::newRow("vendor takes anything") << "PSUVendorEdit" << "Ab-1.x" << "Ab-1.x";
    }
    void KeyFiltersAndLengths()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture->OpenDialog();
        QLineEdit* edit = Fixture->Edit(field);
        edit->clear();
        // keyClicks sends real key events, so the field's filter and maximum length both apply.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // Backspace always passes the filter and removes the last character.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), shown.chopped(1));
        // Pasted text is not filtered.
        edit->clear();
        // insert works like a paste: the key filter does not see it, but the maximum length still
        // cuts "x1" to "x" in a one-character field.
        edit->insert("x1");
        QCOMPARE(edit->text(), edit->maxLength() == 1 ? QString("x") : QString("x1"));
    }

    // Checks how many characters typing can put into each field, including fields with no limit.
    void FieldLengthLimits()
    {
        Fixture->OpenDialog();
        // What typing can put into each field.
        const auto typed = [this](const QString& name, const QString& keys) {
            QLineEdit* edit = Fixture->Edit(name);
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, keys);
            return edit->text();
        };
        QCOMPARE(typed("PSUPowerEdit", "123456"), QString("1234"));
        QCOMPARE(typed("PSUC11Edit", "123"), QString("12"));
        QCOMPARE(typed("DWEdit", "12"), QString("1"));
        QCOMPARE(typed("DHEdit", "12"), QString("1"));
        // The vendor field accepts at least 40 characters.
        QCOMPARE(typed("PSUVendorEdit", QString(40, 'v')), QString(40, 'v'));
        // Limit fields take the full 18-character form of a single-precision value.
        QCOMPARE(typed("Vmin1", "3.1349999904632568"), QString("3.1349999904632568"));
    }

    void ColourListsOfferNamedAndCustomColours()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        TColorList* list = dialog.ColorBox[7];
        // Channel 7's default colour 65280 has the named entry Lime.
        QCOMPARE(list->currentText(), QString("Lime"));
        QCOMPARE(list->Selected(), 65280u);
        // The standard colours, the extended ones, and the custom entry first.
        QCOMPARE(list->count(), 21);
        QCOMPARE(list->itemText(0), QString("Custom..."));
        QCOMPARE(list->itemText(1), QString("Black"));
        QCOMPARE(list->itemText(20), QString("Medium Gray"));

        // The custom entry opens the chooser at the colour on show.
        Fixture->Dialogs.AnswerColor(true, 0x123456);
        Fixture->Choose("ColorBox7", "Custom...");
        // The chooser opens with the colour on show, 65280, logged as a "Color" dialog with an
        // empty title.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{DescribeDialog("Color", "", "65280")});
        QCOMPARE(list->Selected(), 0x123456u);
        // A colour without a name shows its value (red, green, blue) and its swatch.
        QCOMPARE(list->currentText(), QString("#563412"));
        QCOMPARE(SwatchColour(*list), QColor(0x56, 0x34, 0x12));
        // Cancelling the chooser keeps what was shown.
        Fixture->Dialogs.AnswerColor(false);
        // Choosing the custom entry again opens the chooser at 0x123456. Cancelling it keeps that
        // colour.
        Fixture->Choose("ColorBox7", "#563412");
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{DescribeDialog("Color", "", QString::number(0x123456))});
        QCOMPARE(list->Selected(), 0x123456u);
        Fixture->Choose("ColorBox7", "Maroon");
        Fixture->Dialogs.AnswerColor(false);
        // After a named entry has been chosen, cancelling the chooser from the custom entry
        // returns to that named entry, Maroon (128).
        Fixture->Choose("ColorBox7", "#563412");
        Fixture->Dialogs.TakeAll();
        QCOMPARE(list->currentText(), QString("Maroon"));
        QCOMPARE(list->Selected(), 128u);
        // A colour of the file that has no name is the custom one, shown by its value.
        QCOMPARE(dialog.ColorBox[2]->currentText(), QString("#008AFF"));
        QCOMPARE(SwatchColour(*dialog.ColorBox[2]), QColor(0x00, 0x8A, 0xFF));
        QCOMPARE(dialog.ColorBox[2]->Selected(), 16747008u);
        // A chosen colour that has a name selects its named entry.
        Fixture->Dialogs.AnswerColor(true, 0x0000FF);
        Fixture->Choose("ColorBox2", "#008AFF");
        Fixture->Dialogs.TakeAll();
        QCOMPARE(dialog.ColorBox[2]->currentText(), QString("Red"));
        Fixture->Dialogs.AnswerColor(true, 16747008);
        Fixture->Choose("ColorBox2", "#008AFF");
        Fixture->Dialogs.TakeAll();
        QCOMPARE(dialog.ColorBox[2]->currentText(), QString("#008AFF"));

        Fixture->Dialogs.AnswerColor(true, 0xABCDEF);
        // The GUI lists behave the same way: the default 15132415 shows as "#FFE6E6" in the custom
        // entry.
        Fixture->Choose("GUIColorBox2", "#FFE6E6");
        Fixture->Dialogs.TakeAll();
        dialog.bOk->click();
        // OK saves the numbers: Maroon as 128, the unnamed colour as itself, and the GUI colour in
        // decimal.
        QCOMPARE(Fixture->Key("Graph", "Color7"), QString("128"));
        QCOMPARE(Fixture->Key("Graph", "Color2"), QString("16747008"));
        QCOMPARE(Fixture->Key("General", "GUIColor2"), QString::number(0xABCDEF));
    }

    // Rows give a text field, a text holding a character outside single-byte Latin-1, and the
    // message. The message names the field's label, the first such character and its code point.
    void TextsTheFilesCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("Cyrillic vendor") << "PSUVendorEdit" << QString::fromUtf8("Жора")
                                         << QString::fromUtf8("The field \"Vendor\" holds the character \"Ж\" (U+0416), "
                                                              "which settings and profile files cannot store.");
        QTest::newRow("euro sign in the model") << "PSUModelEdit" << QString::fromUtf8("X 100€")
                                                << QString::fromUtf8("The field \"Model\" holds the character \"€\" "
                                                                     "(U+20AC), which settings and profile files "
                                                                     "cannot store.");
        QTest::newRow("emoji in the serial number") << "PSUSerialEdit" << QString::fromUtf8("SN 😀")
                                                    << QString::fromUtf8("The field \"Serial number\" holds the "
                                                                         "character \"😀\" (U+1F600), which settings "
                                                                         "and profile files cannot store.");
    }
    void TextsTheFilesCannotHoldAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste(field, text);
        dialog.bOk->click();
        // OK stops on the character and shows one error box.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error(message)});
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(Fixture->Path("settings.ini")));
        // The vendor stays empty in the configuration in every row, and no file is written.
        QCOMPARE(AppSettings.DutDescription.Vendor, QString());
    }

    // Characters up to U+00FF are written one byte each: ü as 0xFC, © as 0xA9 and ÿ as 0xFF. Lines
    // end with CR LF.
    void Latin1TextsAreSavedByteForByte()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("PSUVendorEdit", QString::fromUtf8("Müller © ÿ"));
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(Fixture->ReadFile("settings.ini").contains("Vendor=M\xfcller \xa9 \xff\r\n"));
        QCOMPARE(AppSettings.DutDescription.Vendor, QString::fromUtf8("Müller © ÿ"));
    }

    // Turning the wheel over a colour list steps through its colours and never opens the
    // chooser; the custom entry is reached only while it holds a colour of its own.
    void TheWheelNeverOpensTheColourChooser()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->ShowPage(Graph);
        TColorList* named = dialog.ColorBox[7];  // Lime
        // Twenty-five notches up from Lime stop at Black, index 1. The custom entry above it holds
        // no colour and is skipped.
        for (int i = 0; i < 25; ++i)
            Wheel(named, true);
        QCOMPARE(named->currentText(), QString("Black"));
        // Twenty-five notches down stop at the last entry, Medium Gray.
        for (int i = 0; i < 25; ++i)
            Wheel(named, false);
        QCOMPARE(named->currentText(), QString("Medium Gray"));
        TColorList* custom = dialog.ColorBox[2];  // 16747008, no name
        // A list already on the custom entry stays there when turned up. Turning it down reaches
        // Black, and turning it up returns to the custom entry with its 16747008 kept.
        Wheel(custom, true);
        QCOMPARE(custom->currentText(), QString("#008AFF"));
        Wheel(custom, false);
        QCOMPARE(custom->currentText(), QString("Black"));
        Wheel(custom, true);
        QCOMPARE(custom->Selected(), 16747008u);
        // No chooser was opened at any turn of the wheel.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The colours reached by the wheel are what OK saves.
        QCOMPARE(Fixture->Key("Graph", "Color7"), QString("10789024"));  // Medium Gray
        QCOMPARE(Fixture->Key("Graph", "Color2"), QString("16747008"));
    }

    // Whatever stops OK, the page that holds it comes to the front, and nothing is saved.
    void WhatStopsOkComesToTheFront_data()
    {
        // Each row names something that stops OK and the page holding it. Pasted numbers above
        // 65535 or below 0 are refused with a range message, and lists with no selection fail with
        // index -1. An empty text means the field is a list and nothing is pasted.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");  // pasted into the field; empty for a list
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        const QByteArray none;
        QTest::newRow("polling interval 99999") << none << "GVTimerEdit" << "99999" << int(General)
                                                << "'99999' is outside the range 0..65535.";
        QTest::newRow("polling interval 65536") << none << "GVTimerEdit" << "65536" << int(General)
                                                << "'65536' is outside the range 0..65535.";
        QTest::newRow("Nmax 70000") << none << "Nmax4" << "70000" << int(Thresholds)
                                    << "'70000' is outside the range 0..65535.";
        QTest::newRow("Nmax below 0") << none << "Nmax11" << "-5" << int(Thresholds)
                                      << "'-5' is outside the range 0..65535.";
        QTest::newRow("a current that is no number") << none << "PSUC5Edit" << "5A" << int(PsuInfo)
                                                     << "'5A' is not a valid integer value.";
        QTest::newRow("no speed") << QByteArray("[Connection]\r\nSpeed=250000\r\n") << "PortSpeedList" << ""
                                  << int(Connection) << "List index out of bounds (-1)";
        QTest::newRow("no MDAC") << QByteArray("[Stand]\r\nMDAC=2\r\n") << "MdacList" << "" << int(Stand)
                                 << "List index out of bounds (-1)";
        QTest::newRow("no dot shape") << QByteArray("[Graph]\r\nDotShape=5\r\n") << "DotShapeList" << ""
                                      << int(Graph) << "List index out of bounds (-1)";
    }
    void WhatStopsOkComesToTheFront()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, message);
        if (!file.isEmpty())
            Fixture->WriteFile("settings.ini", file);
        TSettingsForm& dialog = Fixture->OpenDialog();
        if (!text.isEmpty())
            Fixture->Paste(field, text);
        // Another page is put in front first, so the switch to the failing page can be seen.
        // Thresholds is used when the expected page is General.
        Fixture->ShowPage(page == General ? Thresholds : General);
        dialog.bOk->click();
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error(message)});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Pages->currentIndex(), page);
        // The configuration keeps the defaults 100 and 120 for the two fields that fail in some
        // rows.
        QCOMPARE(AppSettings.GVTimeout, uint16_t(100));
        QCOMPARE(AppSettings.ChannelThresholds[4].Nmax, uint16_t(120));
        // The file is unchanged. Rows that wrote no file are compared with an empty array.
        QCOMPARE(Fixture->ReadFile("settings.ini"), file);
    }

    // 65535 and 0 are the limits of the range, and both are accepted and saved.
    void TheLargestNumbersThatFitAreSaved()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("GVTimerEdit", "65535");
        Fixture->Paste("Nmax4", "65535");
        Fixture->Paste("Nmax5", "0");
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Fixture->Key("General", "GVTimeout"), QString("65535"));
        QCOMPARE(Fixture->Key("Tresholds", "Nmax4"), QString("65535"));
        QCOMPARE(Fixture->Key("Tresholds", "Nmax5"), QString("0"));
    }

    // The load ratio goes to the stand only after settings.ini has been written: a write that
    // is refused sends nothing.
    void ARefusedSaveSendsNoLoadRatio()
    {
        Fixture->WriteFile("settings.ini", "[General]\r\nGVTimeout=0\r\n");  // no polls on the line
        TPtyPeer stand(Fixture->Dir(), 1);
        TMForm& form = Fixture->Open();
        form.bConnect->click();
        QCOMPARE(stand.ReadUntil("!!!;#", 2000), QByteArray("!!!;#"));
        stand.Write(Report);
        QTRY_VERIFY_WITH_TIMEOUT(StandIdentified, 2000);
        // The file is replaced by a directory of the same name while the stand stays connected and
        // identified.
        QVERIFY(QFile::remove(Fixture->Path("settings.ini")));
        QVERIFY(QDir(Fixture->Dir()).mkdir("settings.ini"));
        TSettingsForm& dialog = Fixture->OpenDialog();
        Fixture->Paste("LVRatioEdit", "1.25");
        dialog.bOk->click();
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error("Unable to write to " + Fixture->Path("settings.ini") + ".")});
        QVERIFY(dialog.isVisible());
        // Nothing reaches the stand within 300 ms of the failed save.
        QCOMPARE(stand.ReadFor(300), QByteArray());
        // Once the file can be written, the same OK saves and then sends.
        QVERIFY(QDir(Fixture->Dir()).rmdir("settings.ini"));
        // The same OK is pressed again without retyping the ratio. This time it saves first and
        // then sends "!SLC;125;#".
        dialog.bOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stand.ReadUntil("#", 2000), QByteArray("!SLC;125;#"));
        QCOMPARE(Fixture->Key("General", "LVRatio"), QString("1.250"));
        Fixture->CloseDialog();
        form.bDisconnect->click();
    }

    // ApplySettings reads [ATS] again from the file and shows it in the seven front-panel
    // fields, replacing whatever they held; a key the file lacks shows its default.
    void ApplySettingsShowsTheFilesAutoTestingSection()
    {
        Fixture->WriteFile("settings.ini", "[ATS]\r\nl_max_power=301\r\n");
        TMForm& form = Fixture->Open();
        // Opening the window already shows [ATS] from the file.
        QCOMPARE(form.ATEdit[1]->text(), QString("301"));
        for (int n = 1; n <= 7; ++n)
            form.ATEdit[n]->setText("9");
        // The fields show the keys in this order: l_max_power, h_max_power, t_max_power,
        // rails_12V, psu_type, steps, power_5vstb. t_max_power is absent from the file, so the
        // third field shows 302 + 903 = 1205.
        Fixture->WriteFile("settings.ini", "[ATS]\r\nl_max_power=302\r\nh_max_power=903\r\nrails_12V=4\r\n"
                                           "psu_type=1\r\nsteps=150\r\npower_5vstb=25\r\n");
        ApplySettings();
        QStringList shown;
        for (int n = 1; n <= 7; ++n)
            shown << form.ATEdit[n]->text();
        // t_max_power is absent: the sum of the two powers just read.
        QCOMPARE(shown, (QStringList{"302", "903", "1205", "4", "1", "150", "25"}));
        // The re-read value also reaches the configuration.
        QCOMPARE(AppSettings.AutoTestParams.steps, uint16_t(150));
    }

    // A settings.ini saved in another encoding cannot be read as text: the program says so
    // once, runs on the defaults, and never writes into that file, neither at OK nor at exit.
    void ASettingsFileInAnotherEncodingIsReportedOnceAndLeftAlone_data()
    {
        // Rows hold the same plain text encoded as UTF-16 or UTF-32, and the encoding name the
        // warning must use.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("encoding");
        const QString text = "[General]\r\nGVTimeout=250\r\nWriteLog=1\r\n[ATS]\r\nsteps=5\r\n";
        // Returns the text as UTF-16, with or without the byte-order mark: FE FF for big-endian,
        // FF FE for little-endian. Each character is split into its low and high bytes and written
        // in the chosen order. The text is ASCII, so every high byte is 0.
        const auto utf16 = [&text](bool big, bool mark) {
            QByteArray bytes = mark ? (big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) : QByteArray();
            for (QChar c : text) {
                const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
                bytes += big ? QByteArray(1, high) + low : QByteArray(1, low) + high;
            }
            return bytes;
        };
        QTest::newRow("UTF-16, little-endian, with its mark") << utf16(false, true) << "UTF-16";
        QTest::newRow("UTF-16, big-endian, with its mark") << utf16(true, true) << "UTF-16";
        QTest::newRow("UTF-16, little-endian, no mark") << utf16(false, false) << "UTF-16";
        QTest::newRow("UTF-16, big-endian, no mark") << utf16(true, false) << "UTF-16";
        // UTF-32 little-endian with its mark FF FE 00 00. The length must be given because the
        // literal contains zero bytes, which would end it early as a C string.
        QByteArray utf32("\xFF\xFE\0\0", 4);
        for (QChar c : text)
            utf32 += QByteArray(1, char(c.unicode())) + QByteArray(3, '\0');
        QTest::newRow("UTF-32") << utf32 << "UTF-32";
    }
    void ASettingsFileInAnotherEncodingIsReportedOnceAndLeftAlone()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, encoding);
        Fixture->WriteFile("settings.ini", file);
        TMForm& form = Fixture->Open();
        const QString path = Fixture->Path("settings.ini");
        // Exactly one warning, shown when the window opens, names the file's path and its
        // encoding.
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("MessageBox", "Settings",
                                            "The settings file " + path + " cannot be read: it is in " + encoding +
                                                ", not in plain single-byte text. The program runs with the default "
                                                "settings and writes nothing into that file; save it as plain text, or "
                                                "remove it, to keep settings again.",
                                            TDialogIcon::Warning)});
        // The file's GVTimeout of 250 and steps of 5 are ignored, and the defaults 100 and 200 are
        // shown instead.
        QCOMPARE(AppSettings.GVTimeout, uint16_t(100));
        QCOMPARE(form.ATEdit[6]->text(), QString("200"));
        TSettingsForm& dialog = Fixture->OpenDialog();
        dialog.bOk->click();
        // OK refuses to write into that file and reports it as unwritable.
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Error("Unable to write to " + path + ".")});
        Fixture->CloseDialog();
        Fixture->Destroy();  // the exit saves [TR] and [ATS] into a readable file only
        // No further message appears at exit, and the file is left byte for byte as it was.
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QCOMPARE(Fixture->ReadFile("settings.ini"), file);
    }
};

TARVIK_TEST(SettingsFormTest)
#include "SettingsFormTest.moc"
