// DUT profiles from the PSU Info page: "Save" writes the page's fields to a profile file,
// "Load" fills the page from one; the description in use changes only at OK.

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "SettingsDialogSupport.h"
#include "TestRegistry.h"
#include "core/AppSettings.h"
#include "config/DutProfile.h"

namespace {

// Both Save and Load must hand the file dialog exactly this filter. It is a description and a
// pattern split by a bar. SavedNames and ASavedProfileLoadsBackIntoThePage compare it.
const QString Filter = "Config files (*.ini)|*.ini";

// Builds the exact bytes a saved profile must hold: a [PSU] section with CRLF line ends, the fixed
// model, code and serial that FillPage also pastes, then MaxCurrent1 to MaxCurrent11 in order. Key
// MaxCurrent n takes currents[n - 1], so currents needs at least 11 entries. For example,
// OtherCurrents gives the line MaxCurrent5=5.
QByteArray Profile(const QByteArray& vendor, const QByteArray& power, const QList<int>& currents)
{
    QByteArray bytes = "[PSU]\r\nVendor=" + vendor + "\r\nModel=M1\r\nCode=C1\r\nSN=S1\r\nPower=" + power + "\r\n";
    for (int n = 1; n <= 11; ++n)
        bytes += "MaxCurrent" + QByteArray::number(n) + "=" + QByteArray::number(currents[n - 1]) + "\r\n";
    return bytes;
}

// DefaultCurrents is what the page shows after loading a file with no values. OtherCurrents gives
// each current the value of its own number, so a shifted or swapped field shows up in a
// comparison.
const QList<int> DefaultCurrents = {20, 25, 10, 25, 25, 25, 30, 30, 30, 30, 30};
const QList<int> OtherCurrents = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

} // namespace

class DutProfileTest : public QObject {
    Q_OBJECT
    std::optional<TSettingsDialogFixture> Fixture;

    // Reads the five text fields, then the eleven current fields, in the same order as the keys
    // Profile writes. This lets two snapshots of the page be compared as plain lists.
    QStringList PageFields() const
    {
        QStringList shown;
        for (const char* name : {"PSUVendorEdit", "PSUModelEdit", "PSUCodeEdit", "PSUSerialEdit", "PSUPowerEdit"})
            shown << Fixture->Shown(name);
        for (int n = 1; n <= 11; ++n)
            shown << Fixture->Shown(QString("PSUC%1Edit").arg(n));
        return shown;
    }

    // Pastes the same fixed model, code and serial that Profile writes. A page filled with
    // (vendor, power, currents) therefore saves to exactly Profile(vendor, power, currents).
    void FillPage(const QString& vendor, const QString& power, const QList<int>& currents) const
    {
        Fixture->Paste("PSUVendorEdit", vendor);
        Fixture->Paste("PSUModelEdit", "M1");
        Fixture->Paste("PSUCodeEdit", "C1");
        Fixture->Paste("PSUSerialEdit", "S1");
        Fixture->Paste("PSUPowerEdit", power);
        for (int n = 1; n <= 11; ++n)
            Fixture->Paste(QString("PSUC%1Edit").arg(n), QString::number(currents[n - 1]));
    }

    // Queues chosen as the answer of the next file dialog, then clicks the button. Take removes
    // the dialog's record, so a later TakeAll sees only what came after it. An empty chosen
    // answers the dialog the way CancelledFileDialogsDoNothing uses as a cancel.
    void Save(const QString& chosen)
    {
        Fixture->Dialogs.AnswerFile(chosen);
        Fixture->Dialog->bSavePSU->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("SaveFile"));
    }

    // Same as Save, but through the load button, which must open a file-open dialog instead of a
    // file-save dialog.
    void Load(const QString& chosen)
    {
        Fixture->Dialogs.AnswerFile(chosen);
        Fixture->Dialog->bLoadPSU->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("OpenFile"));
    }

private slots:
    // A new fixture for each test function keeps dialogs, files and settings from carrying over
    // between tests.
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_DIALOG(Fixture); }

    // The name rule is case-sensitive and looks only at the file's own name. A name that contains
    // ".ini" anywhere is kept as it is; otherwise ".ini" is appended. For example, "a.ini.bak"
    // holds ".ini" and is kept, while "PSU1.INI" holds none and becomes "PSU1.INI.ini".
    void SavedNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "psu1" << "psu1.ini";
        QTest::newRow(".ini") << "psu1.ini" << "psu1.ini";
        QTest::newRow(".INI is another text") << "PSU1.INI" << "PSU1.INI.ini";
        QTest::newRow(".ini inside the name") << "a.ini.bak" << "a.ini.bak";
        // Only the file's own name counts, not the folders it is in.
        QTest::newRow("a folder named .ini") << "profiles.ini/psu1" << "profiles.ini/psu1.ini";
        QTest::newRow("a folder named .ini, the name with it") << "profiles.ini/psu1.ini" << "profiles.ini/psu1.ini";
    }
    // The dialog shows no overwrite prompt and no default extension, so the appended ".ini" must
    // come from the form. ProfileFileName must give the same name as the save did.
    void SavedNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        TSettingsForm& dialog = Fixture->OpenDialog();
        // The folder is taken from the saved name. For example, "profiles.ini/psu1.ini" gives the
        // fixture folder plus "/profiles.ini", which must exist before the save.
        const QString folder = QFileInfo(Fixture->Path(saved)).path();
        QVERIFY(QDir().mkpath(folder));
        FillPage("Acme", "650", OtherCurrents);
        Save(Fixture->Path(chosen));
        QCOMPARE(Fixture->Dialogs.FileDialogs.last().Filter, Filter);
        QCOMPARE(Fixture->Dialogs.FileDialogs.last().OverwritePrompt, false);
        QCOMPARE(Fixture->Dialogs.FileDialogs.last().DefaultExt, QString());
        QCOMPARE(dialog.SD.FileName, Fixture->Path(saved));
        QStringList files = QDir(folder).entryList(QDir::Files);
        // settings.ini is dropped from the listing, so the check is that the save created exactly
        // one file with the expected name.
        files.removeAll("settings.ini");
        QCOMPARE(files, QStringList{QFileInfo(saved).fileName()});
        QCOMPARE(Fixture->ReadFile(saved), Profile("Acme", "650", OtherCurrents));
        QCOMPARE(ProfileFileName(chosen), saved);
    }

    // This is a round trip. After a save, the page is overwritten with other values, and loading
    // the file must bring back all 16 saved fields. OD.FileName must remember the loaded path.
    void ASavedProfileLoadsBackIntoThePage()
    {
        TSettingsForm& dialog = Fixture->OpenDialog();
        FillPage("Acme", "650", OtherCurrents);
        Save(Fixture->Path("acme"));
        const QStringList saved = PageFields();
        FillPage("Other", "1", DefaultCurrents);
        Load(Fixture->Path("acme.ini"));
        QCOMPARE(PageFields(), saved);
        QCOMPARE(dialog.OD.FileName, Fixture->Path("acme.ini"));
        QCOMPARE(Fixture->Dialogs.FileDialogs.last().Filter, Filter);
        // A saved profile does not depend on OK, and changes nothing in use.
        dialog.bCancel->click();
        QVERIFY(QFile::exists(Fixture->Path("acme.ini")));
        QCOMPARE(AppSettings.DutDescription.Vendor, QString());
    }

    void AVendorOf40CharactersKeepsItsFirst30()
    {
        Fixture->OpenDialog();
        // The vendor has 40 characters; its first 30 are "0123456789abcdefghijABCDEFGHIJ". That
        // prefix must appear in the file, on the page after loading, and in both the description
        // in use and the PSU/Vendor key after OK.
        const QString vendor = "0123456789abcdefghijABCDEFGHIJ0123456789";
        FillPage(vendor, "1", OtherCurrents);
        Save(Fixture->Path("long.ini"));
        QVERIFY(Fixture->ReadFile("long.ini").contains("Vendor=0123456789abcdefghijABCDEFGHIJ\r\n"));
        Load(Fixture->Path("long.ini"));
        QCOMPARE(Fixture->Shown("PSUVendorEdit"), vendor.left(30));
        // OK cuts the same way.
        FillPage(vendor, "1", OtherCurrents);
        Fixture->Dialog->bOk->click();
        QCOMPARE(AppSettings.DutDescription.Vendor, vendor.left(30));
        QCOMPARE(Fixture->Key("PSU", "Vendor"), vendor.left(30));
    }

    void LoadThenCancelLeavesTheDescriptionInUse()
    {
        // settings.ini is written as the profile "InUse", which the dialog opens with as the
        // description in use. other.ini differs in every value.
        Fixture->WriteFile("settings.ini", Profile("InUse", "400", DefaultCurrents));
        Fixture->WriteFile("other.ini", Profile("Other", "900", OtherCurrents));
        TSettingsForm& dialog = Fixture->OpenDialog();
        Load(Fixture->Path("other.ini"));
        QCOMPARE(Fixture->Shown("PSUVendorEdit"), QString("Other"));
        QCOMPARE(Fixture->Shown("PSUC11Edit"), QString("11"));
        dialog.bCancel->click();
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("InUse"));
        // MaxCurrent is indexed here from 1, matching the key names. Index 11 holds the eleventh
        // entry of DefaultCurrents, 30.
        QCOMPARE(AppSettings.DutDescription.MaxCurrent[11], uint16_t(30));
        // Cancel must leave the settings file byte for byte as it was, not only the values held in
        // memory.
        QCOMPARE(Fixture->ReadFile("settings.ini"), Profile("InUse", "400", DefaultCurrents));
        // The next opening shows the description in use again.
        Fixture->OpenDialog();
        QCOMPARE(Fixture->Shown("PSUVendorEdit"), QString("InUse"));
    }

    // OK takes the loaded page into use and into the settings file. Index 5 holds 5, the fifth
    // entry of OtherCurrents, and the same value appears under the key MaxCurrent5.
    void LoadThenOkPutsTheProfileInUse()
    {
        Fixture->WriteFile("other.ini", Profile("Other", "900", OtherCurrents));
        TSettingsForm& dialog = Fixture->OpenDialog();
        Load(Fixture->Path("other.ini"));
        dialog.bOk->click();
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("Other"));
        QCOMPARE(AppSettings.DutDescription.Power, uint16_t(900));
        QCOMPARE(AppSettings.DutDescription.MaxCurrent[5], uint16_t(5));
        QCOMPARE(Fixture->Key("PSU", "MaxCurrent5"), QString("5"));
    }

    void LoadingWithoutValuesGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("file");  // empty: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("no [PSU] section") << QByteArray("[General]\r\nVendor=Nope\r\n");
        QTest::newRow("empty section") << QByteArray("[PSU]\r\n");
    }
    // For the "no file" row nothing is written, so p.ini does not exist. All three rows must give
    // empty text fields, power "0" and DefaultCurrents, with no dialog shown: a missing file or
    // missing values is not reported as an error.
    void LoadingWithoutValuesGivesTheDefaults()
    {
        QFETCH(QByteArray, file);
        if (!file.isEmpty())
            Fixture->WriteFile("p.ini", file);
        Fixture->OpenDialog();
        FillPage("Acme", "650", OtherCurrents);
        Load(Fixture->Path("p.ini"));
        QStringList defaults{"", "", "", "", "0"};
        for (int current : DefaultCurrents)
            defaults << QString::number(current);
        QCOMPARE(PageFields(), defaults);
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList());
    }

    void AFieldThatIsNoWholeNumberStopsTheSaveBeforeTheFile_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The message quotes the field's text as it stands after the paste. For the last current,
        // "1.5" becomes "1." in the field.
        QTest::newRow("empty power") << "PSUPowerEdit" << "" << "'' is not a valid integer value.";
        QTest::newRow("pasted letter in a current") << "PSUC5Edit" << "5A" << "'5A' is not a valid integer value.";
        QTest::newRow("last current") << "PSUC11Edit" << "1.5" << "'1.' is not a valid integer value.";  // two characters at most
        // A character outside Latin-1 gets a separate message that names the field's label and the
        // character's code point.
        QTest::newRow("text outside Latin-1")
            << "PSUCodeEdit" << QString::fromUtf8("Ω-1")
            << QString::fromUtf8("The field \"Model code\" holds the character \"Ω\" (U+03A9), which settings and "
                                 "profile files cannot store.");
    }
    // The page is valid except for the one pasted field. The error must stop the save before any
    // file is touched.
    void AFieldThatIsNoWholeNumberStopsTheSaveBeforeTheFile()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QByteArray before = "[Other]\r\nKeep=1\r\n";
        Fixture->WriteFile("old.ini", before);
        Fixture->OpenDialog();
        FillPage("Acme", "650", OtherCurrents);
        Fixture->Paste(field, text);
        // The existing file shows that nothing is overwritten. The new name shows that nothing is
        // created, with or without the appended extension. Each save must show exactly one error
        // dialog.
        for (const QString& name : {QString("old.ini"), QString("new")}) {
            Save(Fixture->Path(name));
            QCOMPARE(Fixture->Dialogs.TakeAll(),
                     QStringList{DescribeDialog("Error", ApplicationTitle(), message, TDialogIcon::Error)});
        }
        QCOMPARE(Fixture->ReadFile("old.ini"), before);
        QVERIFY(!QFile::exists(Fixture->Path("new")) && !QFile::exists(Fixture->Path("new.ini")));
    }

    // Saving onto the settings file must rewrite only the PSU keys. The sections before and after,
    // including their blank lines, must keep every byte.
    void SavingOntoSettingsIniReplacesOnlyItsPsuSection()
    {
        const QByteArray head = "[General]\r\nDebug=52917\r\nLVRatio=0.500\r\n\r\n";
        const QByteArray tail = "\r\n[Tresholds]\r\nVmin1=3\r\n";
        Fixture->WriteFile("settings.ini", head + Profile("Old", "100", DefaultCurrents) + tail);
        TSettingsForm& dialog = Fixture->OpenDialog();
        FillPage("New", "750", OtherCurrents);
        Save(Fixture->Path("settings.ini"));
        QCOMPARE(Fixture->ReadFile("settings.ini"), head + Profile("New", "750", OtherCurrents) + tail);
        // In use only after OK.
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("Old"));
        dialog.bCancel->click();
        QCOMPARE(AppSettings.DutDescription.Vendor, QString("Old"));
    }

    void CancelledFileDialogsDoNothing()
    {
        Fixture->OpenDialog();
        FillPage("Acme", "650", OtherCurrents);
        const QStringList shown = PageFields();
        Save(QString());
        Load(QString());
        QCOMPARE(PageFields(), shown);
        // The folder must hold no files at all, so neither a cancelled save nor a cancelled load
        // wrote anything.
        QCOMPARE(QDir(Fixture->Dir()).entryList(QDir::Files), QStringList());
    }

    void ARefusedWriteIsReported()
    {
        // A folder named folder.ini already ends in ".ini", so the save targets that exact path.
        // Writing to a folder fails, and the error must name the path and end with a period.
        QVERIFY(QDir(Fixture->Dir()).mkdir("folder.ini"));
        Fixture->OpenDialog();
        Save(Fixture->Path("folder.ini"));
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{DescribeDialog("Error", ApplicationTitle(),
                                            "Unable to write to " + Fixture->Path("folder.ini") + ".", TDialogIcon::Error)});
        QVERIFY(QFileInfo(Fixture->Path("folder.ini")).isDir());
    }
};

TARVIK_TEST(DutProfileTest)
#include "DutProfileTest.moc"
