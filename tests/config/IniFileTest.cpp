/*
 * Tests TIniFile, a reader and writer of INI text, by writing exact bytes into a fresh fixture
 * folder and comparing results. Reading matches section and key names without regard to case,
 * trims blanks, drops one pair of quotation marks and decodes bytes as Latin-1. Writing changes
 * only the value of the first matching key and keeps every other byte, the file's line-end style,
 * its permissions and any symbolic link. New keys go after the last filled line of their section,
 * and new sections go to the end. Writes that cannot happen, including writes to files recognised
 * as UTF-16 or UTF-32, throw EIniWriteError with "Unable to write to " and the path.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <optional>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "config/IniFile.h"
#include "core/Errors.h"

namespace {

// Fallback cannot be mistaken for a real value, not even for an empty one. This separates "key
// absent" from "present but empty".
const QString Fallback = QStringLiteral("<default>");

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;

    QString IniPath() const { return Fixture->Path("test.ini"); }

private slots:
    // Each test function gets its own fixture and folder, so test.ini never carries over between
    // tests.
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_FIXTURE(Fixture); }

    void ReadString_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Section and key names are compared without regard to case. "GeNeRaL" matches "General",
        // and "writelog" matches "WRITELOG".
        QTest::newRow("names in any case") << QByteArray("[GeNeRaL]\r\nwritelog=1\r\n") << "General" << "WRITELOG" << "1";
        QTest::newRow("blanks around name and value")
            << QByteArray("[S]\r\n  Key \t=  some value \t\r\n") << "S" << "key" << "some value";
        QTest::newRow("text after the first =") << QByteArray("[S]\nk=a=b\n") << "S" << "k" << "a=b";
        // Blanks inside the brackets and any text after "]" are ignored. "[ S ]  trailing"
        // therefore matches "s".
        QTest::newRow("blanks around the header") << QByteArray("  [ S ]  trailing\nk=1\n") << "s" << "k" << "1";
        QTest::newRow("LF only") << QByteArray("[A]\nx=1\n[B]\nx=2\n") << "B" << "x" << "2";
        QTest::newRow("no line end at the end") << QByteArray("[A]\r\nx=last") << "A" << "x" << "last";
        QTest::newRow("present but empty") << QByteArray("[S]\r\nk=   \r\n") << "S" << "k" << "";
        QTest::newRow("key absent") << QByteArray("[S]\r\nother=1\r\n") << "S" << "k" << Fallback;
        QTest::newRow("section absent") << QByteArray("[T]\r\nk=1\r\n") << "S" << "k" << Fallback;
        // A key counts only inside its own section. It does not count in the section that follows,
        // nor before the first header.
        QTest::newRow("key of the next section") << QByteArray("[S]\r\nj=1\r\n[T]\r\nk=2\r\n") << "S" << "k" << Fallback;
        QTest::newRow("key before any section") << QByteArray("k=1\r\n[S]\r\n") << "S" << "k" << Fallback;
        QTest::newRow("first key wins") << QByteArray("[S]\r\nk=1\r\nK=2\r\n") << "S" << "k" << "1";
        // Only the first section with a matching name is searched. The "j" in the second "[s]" is
        // never found.
        QTest::newRow("first section wins") << QByteArray("[S]\r\nk=1\r\n[s]\r\nj=2\r\n") << "S" << "j" << Fallback;
        QTest::newRow("line without = is no key") << QByteArray("[S]\r\nk\r\nk=5\r\n") << "S" << "k" << "5";
        QTest::newRow("header ends at the first ]") << QByteArray("[S] x ]\r\nk=1\r\n") << "S" << "k" << "1";
        // Quotation marks are removed only after trimming and only as a matching pair at both
        // ends. Blanks inside the pair stay, so "\"ACME \"" reads as "ACME ".
        QTest::newRow("double quotes dropped") << QByteArray("[S]\r\nk=\"ACME \"\r\n") << "S" << "k" << "ACME ";
        QTest::newRow("single quotes dropped") << QByteArray("[S]\r\nk='3'\r\n") << "S" << "k" << "3";
        QTest::newRow("unmatched quote kept") << QByteArray("[S]\r\nk=\"3\r\n") << "S" << "k" << "\"3";
        QTest::newRow("[ without ] starts no section") << QByteArray("[S]\r\n[broken\r\nk=1\r\n") << "S" << "k" << "1";
        QTest::newRow("prefix of a name is not the name") << QByteArray("[S]\r\nkey1=1\r\n") << "S" << "key" << Fallback;
        QTest::newRow("latin-1") << QByteArray("[PSU]\r\nVendor=M\xfcller\r\n") << "PSU" << "Vendor" << "M\u00fcller";
        // The bytes are Latin-1 letters. Case-insensitive matching covers them as well, so
        // lower-case "ä" finds the upper-case header byte and upper-case "É" finds the lower-case
        // key byte.
        QTest::newRow("latin-1 in names") << QByteArray("[\xc4]\r\n\xe9=1\r\n") << "\u00e4" << "\u00c9" << "1";
        // A NUL does not end the value; all three characters come back.
        QTest::newRow("NUL inside a value")
            << QByteArrayLiteral("[S]\r\nk=a\0b\r\n") << "S" << "k" << QString::fromLatin1("a\0b", 3);
    }
    void ReadString()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Fixture->WriteFile("test.ini", file);
        QCOMPARE(TIniFile(IniPath()).ReadString(section, key, Fallback), expected);
    }

    void AWriteKeepsTheFilesPermissions()
    {
        Fixture->WriteFile("p.ini", "[S]\r\nk=1\r\n");
        const QString path = Fixture->Path("p.ini");
        // These permissions are owner read and write plus group read. This is not a default a new
        // file would get, so keeping them shows that the write kept them.
        const QFileDevice::Permissions groupRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, groupRead));
        TIniFile(path).WriteString("S", "k", "2");
        QCOMPARE(Fixture->ReadFile("p.ini"), QByteArray("[S]\r\nk=2\r\n"));
        const QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masking with the nine rwx bits drops the per-user flags Qt also reports, so only the
        // file's own mode is compared.
        QCOMPARE(QFile::permissions(path) & bits, groupRead);
    }

    void ReadAbsentFileOrDirectoryGivesDefaults()
    {
        QVERIFY(QDir(Fixture->Dir()).mkdir("folder.ini"));
        // A missing file, a directory and an empty path must each give the defaults for all four
        // kinds of read. No read may create the file.
        for (const QString& path : {IniPath(), Fixture->Path("folder.ini"), QString()}) {
            const TIniFile ini(path);
            QCOMPARE(ini.ReadString("S", "k", Fallback), Fallback);
            QCOMPARE(ini.ReadInteger("S", "k", -3), -3);
            QCOMPARE(ini.ReadBool("S", "k", true), true);
            QCOMPARE(ini.ReadFloat("S", "k", 0.25), 0.25);
        }
        QVERIFY(!QFile::exists(IniPath()));
    }

    // Integers accept decimal, "$" hex and "0x" hex with blanks around them. Fractions, a comma,
    // trailing letters, empty text and values past 32 bits give the default 7. Floats accept a
    // point and an exponent, but not a comma or hex. Only "0" reads as false; every other row here
    // gives true, which equals the default.
    void ReadTypedValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("integer");   // default 7
        QTest::addColumn<bool>("boolean");  // default true
        QTest::addColumn<double>("real");   // default 0.8
        QTest::newRow("decimal") << QByteArray("12") << 12 << true << 12.0;
        QTest::newRow("negative") << QByteArray("-5") << -5 << true << -5.0;
        QTest::newRow("zero is false") << QByteArray("0") << 0 << false << 0.0;
        QTest::newRow("dollar hex") << QByteArray("$1F") << 31 << true << 0.8;
        QTest::newRow("0x hex") << QByteArray("0x10") << 16 << true << 0.8;
        QTest::newRow("padded") << QByteArray("  42\t") << 42 << true << 42.0;
        QTest::newRow("fraction") << QByteArray("0.5") << 7 << true << 0.5;
        QTest::newRow("comma") << QByteArray("0,5") << 7 << true << 0.8;
        QTest::newRow("exponent") << QByteArray("1e3") << 7 << true << 1000.0;
        QTest::newRow("garbage") << QByteArray("abc") << 7 << true << 0.8;
        QTest::newRow("digits then garbage") << QByteArray("12a") << 7 << true << 0.8;
        QTest::newRow("empty") << QByteArray("") << 7 << true << 0.8;
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so the integer read
        // falls back to 7. The float read holds it exactly.
        QTest::newRow("too large for 32 bits") << QByteArray("4294967296") << 7 << true << 4294967296.0;
    }
    void ReadTypedValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        QFETCH(double, real);
        Fixture->WriteFile("test.ini", "[S]\r\nk=" + text + "\r\n");
        const TIniFile ini(IniPath());
        QCOMPARE(ini.ReadInteger("S", "k", 7), integer);
        QCOMPARE(ini.ReadBool("S", "k", true), boolean);
        QCOMPARE(ini.ReadFloat("S", "k", 0.8), real);
    }

    void Write_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // Only the old value and its trailing blanks are replaced. For example, "  LVratio = 0.5
        // " becomes "  LVratio = 0.800", keeping its indent, spelling and blanks around "=". The
        // comment line and the same key under [Other] stay as they were.
        QTest::newRow("replace keeps every other byte")
            << true << QByteArray("; hand notes\r\n[General]\r\nDebug=52917\r\n  LVratio = 0.5  \r\nX=1\r\n\r\n[Other]\r\nLVRatio=9\r\n")
            << "General" << "LVRatio" << "0.800"
            << QByteArray("; hand notes\r\n[General]\r\nDebug=52917\r\n  LVratio = 0.800\r\nX=1\r\n\r\n[Other]\r\nLVRatio=9\r\n");
        QTest::newRow("replace keeps the key's spelling")
            << true << QByteArray("[general]\nwritelog=0\n") << "General" << "WriteLog" << "1"
            << QByteArray("[general]\nwritelog=1\n");
        QTest::newRow("replace an empty value")
            << true << QByteArray("[A]\r\na=\r\nb=2\r\n") << "A" << "a" << "5" << QByteArray("[A]\r\na=5\r\nb=2\r\n");
        QTest::newRow("replace the last line without line end")
            << true << QByteArray("[A]\r\na=1") << "A" << "a" << "22" << QByteArray("[A]\r\na=22");
        // A new key goes right after the section's last filled line, before the blank lines that
        // lead to the next section.
        QTest::newRow("new key after the last filled line of its section")
            << true << QByteArray("[A]\r\na=1\r\n\r\n\r\n[B]\r\nb=2\r\n") << "A" << "c" << "3"
            << QByteArray("[A]\r\na=1\r\nc=3\r\n\r\n\r\n[B]\r\nb=2\r\n");
        QTest::newRow("new key in an empty section")
            << true << QByteArray("[A]\r\n\r\n[B]\r\n") << "a" << "k" << "v" << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\n");
        // The last line gets its missing line end before the new key, and the new line ends in
        // CRLF.
        QTest::newRow("new key after a last line without line end")
            << true << QByteArray("[A]\r\na=1") << "A" << "b" << "2" << QByteArray("[A]\r\na=1\r\nb=2\r\n");
        QTest::newRow("same name before any section is not the key")
            << true << QByteArray("a=1\r\n[A]\r\n") << "A" << "a" << "2" << QByteArray("a=1\r\n[A]\r\na=2\r\n");
        // A new section comes after exactly one blank line. A file that already ends in a blank
        // line gets no second one. A last line without a line end first gets a line end, then the
        // blank line.
        QTest::newRow("new section at the end after one blank line")
            << true << QByteArray("[A]\r\na=1\r\n") << "B" << "b" << "2" << QByteArray("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
        QTest::newRow("new section after a blank last line")
            << true << QByteArray("[A]\r\na=1\r\n\r\n") << "B" << "b" << "2" << QByteArray("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
        QTest::newRow("new section after a last line without line end")
            << true << QByteArray("[A]\r\na=1") << "B" << "b" << "2" << QByteArray("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
        // The line-end style of new lines follows the file. A file with LF endings gets LF, while
        // an empty or new file gets CRLF.
        QTest::newRow("LF file: new key stays LF")
            << true << QByteArray("[A]\na=1\n[C]\n") << "A" << "b" << "2" << QByteArray("[A]\na=1\nb=2\n[C]\n");
        QTest::newRow("LF file: new section stays LF")
            << true << QByteArray("[A]\na=1\n") << "B" << "c" << "3" << QByteArray("[A]\na=1\n\n[B]\nc=3\n");
        QTest::newRow("empty file") << true << QByteArray() << "A" << "a" << "1" << QByteArray("[A]\r\na=1\r\n");
        QTest::newRow("first write creates the file")
            << false << QByteArray() << "PSU" << "Vendor" << "ACME" << QByteArray("[PSU]\r\nVendor=ACME\r\n");
        // Values are written as Latin-1, so "ü" becomes the single byte 0xFC.
        QTest::newRow("latin-1 value") << false << QByteArray() << "S" << "k" << "M\u00fcller" << QByteArray("[S]\r\nk=M\xfcller\r\n");
        // Reading trims blanks and removes a pair of quotation marks; such values are written
        // inside quotation marks so that they read back as they were.
        QTest::newRow("blanks at the ends kept") << false << QByteArray() << "PSU" << "Vendor" << "  ACME "
                                                 << QByteArray("[PSU]\r\nVendor=\"  ACME \"\r\n");
        // A value that itself begins and ends with matching quotation marks is wrapped in double
        // quotation marks. When reading removes the outer pair, the value comes back unchanged.
        QTest::newRow("a value in double quotes keeps them")
            << false << QByteArray() << "PSU" << "Vendor" << "\"ACME\"" << QByteArray("[PSU]\r\nVendor=\"\"ACME\"\"\r\n");
        QTest::newRow("a value in single quotes keeps them")
            << false << QByteArray() << "S" << "k" << "'3'" << QByteArray("[S]\r\nk=\"'3'\"\r\n");
        // A lone quotation mark is written bare, since reading keeps an unmatched mark as it is.
        QTest::newRow("one quotation mark alone stays as it is")
            << false << QByteArray() << "S" << "k" << "\"3" << QByteArray("[S]\r\nk=\"3\r\n");
    }
    void Write()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        if (exists)
            Fixture->WriteFile("test.ini", before);
        const TIniFile ini(IniPath());
        ini.WriteString(section, key, value);
        QCOMPARE(Fixture->ReadFile("test.ini"), after);
        // Every row must also read back the exact value written, so each written form and the read
        // rules agree.
        QCOMPARE(ini.ReadString(section, key, Fallback), value);
    }

    void WrittenFormsReadBack()
    {
        const TIniFile ini(IniPath());
        // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
        // int.
        ini.WriteInteger("S", "i", -2147483647 - 1);
        ini.WriteBool("S", "t", true);
        ini.WriteBool("S", "f", false);
        // A line break would end the line and turn the rest into a line of its own.
        ini.WriteString("S", "text", "a\r\nb=c");
        QCOMPARE(Fixture->ReadFile("test.ini"), QByteArray("[S]\r\ni=-2147483648\r\nt=1\r\nf=0\r\ntext=a  b=c\r\n"));
        QCOMPARE(ini.ReadString("S", "b", Fallback), Fallback);
        QCOMPARE(ini.ReadInteger("S", "i", 0), -2147483647 - 1);
        QCOMPARE(ini.ReadBool("S", "t", false), true);
        QCOMPARE(ini.ReadBool("S", "f", true), false);
    }

    void GarbageNeverBreaksReadOrWrite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray random(64 * 1024, '\0');
        // A fixed seed makes the 64 KiB of random bytes the same on every run, so any failure can
        // be repeated.
        QRandomGenerator generator(20240607);
        for (char& c : random)
            c = static_cast<char>(generator.bounded(256));
        QTest::newRow("random bytes") << random;
        QTest::newRow("NULs only") << QByteArray(4096, '\0');
        // Lines of 2 MiB and 1 MiB test that long lines with no line end, or with nothing but "=",
        // still read and write.
        QTest::newRow("one huge line") << QByteArray(2 * 1024 * 1024, 'x');
        QTest::newRow("huge line with =") << QByteArray(1024 * 1024, '=');
        QTest::newRow("unclosed headers") << QByteArray("[\r\n[[[\r\n[S\r\n[k=1\r\n");
        QTest::newRow("brackets the wrong way") << QByteArray("]S[\r\n]]][[[\r\n");
        QTest::newRow("= without key") << QByteArray("=\r\n=1\r\n  =  \r\n[S]\r\n=2\r\n");
        QTest::newRow("lines before any section") << QByteArray("k=1\r\nj=2\r\nnoise\r\n");
        QTest::newRow("carriage returns only") << QByteArray("\r\r\r\r");
        QTest::newRow("line feeds only") << QByteArray("\n\n\n");
        QTest::newRow("NULs in names") << QByteArrayLiteral("[S\0T]\r\nk\0=1\r\n\0[S]\0\r\n");
    }
    void GarbageNeverBreaksReadOrWrite()
    {
        QFETCH(QByteArray, file);
        Fixture->WriteFile("test.ini", file);
        const TIniFile ini(IniPath());
        // Whatever the garbage holds, reading must come back and writing must add the key.
        ini.ReadString("S", "k", Fallback);
        ini.ReadInteger("S", "k", 0);
        ini.ReadFloat("S", "k", 0);
        // The section name includes a blank and appears in none of the inputs, so both writes must
        // append a new section rather than change an existing line.
        ini.WriteString("Tarvik test", "first", "1");
        ini.WriteString("Tarvik test", "second", "2");
        QCOMPARE(ini.ReadString("Tarvik test", "first", Fallback), QString("1"));
        QCOMPARE(ini.ReadString("Tarvik test", "second", Fallback), QString("2"));
        // The new section went to the end: the garbage itself is untouched.
        QVERIFY(Fixture->ReadFile("test.ini").startsWith(file));
    }

    void FilesInAnotherEncodingAreNeitherReadNorWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");  // empty: a text this reader reads
        // Byte order marks, or NULs alternating with ASCII, mark UTF-16 or UTF-32 files. Files
        // made of NULs only, or with one NUL inside a value, still count as single-byte text. An
        // empty reason means the file is accepted.
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x31\0", 18)
                                        << "it is in UTF-16, not in plain single-byte text";
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\0[\0S\0]", 8)
                                        << "it is in UTF-16, not in plain single-byte text";
        QTest::newRow("UTF-16 LE, no mark") << QByteArray("[\0S\0]\0", 6)
                                            << "it is in UTF-16, not in plain single-byte text";
        QTest::newRow("UTF-16 BE, no mark") << QByteArray("\0[\0S\0]", 6)
                                            << "it is in UTF-16, not in plain single-byte text";
        QTest::newRow("UTF-32 LE mark") << QByteArray("\xFF\xFE\0\0[\0\0\0", 8)
                                        << "it is in UTF-32, not in plain single-byte text";
        QTest::newRow("UTF-32 BE mark") << QByteArray("\0\0\xFE\xFF\0\0\0[", 8)
                                        << "it is in UTF-32, not in plain single-byte text";
        QTest::newRow("plain text") << QByteArray("[S]\r\nk=1\r\n") << "";
        QTest::newRow("NULs only") << QByteArray(16, '\0') << "";
        QTest::newRow("a NUL in a value") << QByteArray("[S]\r\nk=a\0b\r\n", 12) << "";
    }
    void FilesInAnotherEncodingAreNeitherReadNorWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        Fixture->WriteFile("test.ini", file);
        const TIniFile ini(IniPath());
        // NotTextReason gives the same sentence the data table expects, or empty text for a
        // readable file.
        QCOMPARE(ini.NotTextReason(), reason);
        bool refused = false;
        try {
            ini.WriteString("S", "k", "2");
        } catch (const EIniWriteError& e) {
            refused = true;
            // Unlike the settings dialog's message, this exception message has no final period.
            QCOMPARE(e.Message, "Unable to write to " + IniPath());
        }
        QCOMPARE(refused, !reason.isEmpty());
        if (refused) {
            // A refused file also reads as having no keys, and its bytes stay untouched.
            QCOMPARE(ini.ReadString("S", "k", Fallback), Fallback);
            QCOMPARE(Fixture->ReadFile("test.ini"), file);
        } else {
            QCOMPARE(ini.ReadString("S", "k", Fallback), QString("2"));
        }
    }

    void ReplacementKeepsPermissionsAndLeavesNoTemporaryFiles()
    {
        Fixture->WriteFile("test.ini", "[S]\r\nk=1\r\n");
        const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(IniPath(), permissions));
        const TIniFile ini(IniPath());
        // Twenty replacements in a row must end with the last value, 19, still with the original
        // permissions and with no other file left behind.
        for (int i = 0; i < 20; ++i)
            ini.WriteInteger("S", "k", i);
        QCOMPARE(ini.ReadInteger("S", "k", -1), 19);
        const QFile::Permissions others = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        // Qt's ReadUser, WriteUser and ExeUser flags describe the current user rather than the
        // stored mode, so they are masked out.
        QCOMPARE(QFile::permissions(IniPath()) & ~others, permissions);
        // QDir::Hidden also lists dot files, so a hidden temporary file would make this comparison
        // fail.
        QCOMPARE(QDir(Fixture->Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
    }

    void WriteThroughALinkKeepsTheLink()
    {
        Fixture->WriteFile("real.ini", "[S]\r\nk=1\r\n");
        // test.ini is made a symbolic link to real.ini. The write must change the target's bytes
        // and leave the link itself a link.
        QVERIFY(QFile::link(Fixture->Path("real.ini"), IniPath()));
        TIniFile(IniPath()).WriteString("S", "k", "2");
        QVERIFY(QFileInfo(IniPath()).isSymLink());
        QCOMPARE(Fixture->ReadFile("real.ini"), QByteArray("[S]\r\nk=2\r\n"));
    }

    void RefusedWrite_data()
    {
        QTest::addColumn<QString>("target");
        // The five rows cover a directory as the file, a regular file as the directory, a missing
        // directory, a read-only system file and a read-only file system. Paths starting with "/"
        // are used as they are.
        QTest::newRow("file is a directory") << "folder.ini";
        QTest::newRow("directory is a regular file") << "plain.txt/test.ini";
        QTest::newRow("directory missing") << "missing/test.ini";
        QTest::newRow("read-only system file") << "/proc/version";
        QTest::newRow("read-only file system") << "/proc/test.ini";
    }
    void RefusedWrite()
    {
        QFETCH(QString, target);
        // Both obstacles are created in every row, and afterwards neither may have changed. This
        // shows a refused write leaves other files alone.
        QVERIFY(QDir(Fixture->Dir()).mkdir("folder.ini"));
        Fixture->WriteFile("plain.txt", "not a folder");
        const QString path = target.startsWith(u'/') ? target : Fixture->Path(target);
        // Only the "/proc/version" row is skipped when that file is missing.
        if (target == "/proc/version" && !QFile::exists(target))
            QSKIP("no /proc on this system");
        try {
            TIniFile(path).WriteString("S", "k", "v");
            // QFAIL is reached only when WriteString returned without throwing.
            QFAIL("the write was not refused");
        } catch (const EIniWriteError& e) {
            QCOMPARE(e.Message, "Unable to write to " + path);
        }
        QCOMPARE(Fixture->ReadFile("plain.txt"), QByteArray("not a folder"));
        QVERIFY(QFileInfo(Fixture->Path("folder.ini")).isDir());
    }
};

TARVIK_TEST(IniFileTest)
#include "IniFileTest.moc"
