// The archive of a unit: four files named after the serial number and the start, each whole;
// a name another unit's files use is never taken; serial numbers cannot reach outside the
// folder; a file that cannot be written is reported, leaves no part of the archive behind,
// and the same unit can be written again once the folder is mended.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestRegistry.h"
#include "autotests/ResultFile.h"
#include "report/JudgementJson.h"
#include "station/UnitArchive.h"

namespace {

TArchiveUnit Unit(const QString& serial)
{
    TArchiveUnit unit;
    unit.Serial = serial;
    unit.Start = QDateTime(QDate(2026, 5, 12), QTime(8, 15, 0));
    unit.Record.SerialNumber = serial;
    unit.Record.Model = "ATX 500";
    unit.Report.Judgement.Outcome = TOutcome::Fail;
    unit.Report.Judgement.Record = unit.Record;
    unit.Report.Date = unit.Start;
    return unit;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class UnitArchiveTest : public QObject {
    Q_OBJECT

private slots:
    void SafeSerials_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "PSU-0042_A" << "PSU-0042_A";
        QTest::newRow("up and out") << "../x" << "___x";
        QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd";
        QTest::newRow("backslash") << "a\\b" << "a_b";
        QTest::newRow("blanks inside") << "AB 12 34" << "AB_12_34";
        QTest::newRow("blanks around") << "  AB12\r\n" << "AB12";
        QTest::newRow("dots only") << ".." << "__";
        QTest::newRow("not ASCII") << QString::fromUtf8("Ü12µ") << "_12_";
        QTest::newRow("NUL and colon") << QString("a") + QChar(0) + ":b" << "a__b";
        QTest::newRow("empty") << "" << "unknown";
        QTest::newRow("blank") << "   " << "unknown";
        QTest::newRow("long") << QString(100, 'S') << QString(64, 'S');
    }
    void SafeSerials()
    {
        QFETCH(QString, serial);
        QFETCH(QString, safe);
        QCOMPARE(SafeSerial(serial), safe);
    }

    void WritesFourFiles()
    {
        QTemporaryDir dir;
        const TArchiveUnit unit = Unit("../PSU 7");
        const TArchiveWrite w = WriteUnitArchive(dir.filePath("archive"), unit);
        QVERIFY2(w.Written, qPrintable(w.Error));
        const QString base = dir.filePath("archive/___PSU_7_20260512-081500");
        QCOMPARE(w.Base, base);
        QCOMPARE(w.Files, (QStringList{base + ".dat", base + ".json", base + ".judgement.json", base + ".pdf"}));
        QCOMPARE(QFileInfo(base + ".dat").size(), ResultFileSize);
        const auto record = ParseCompanionJson(Bytes(base + ".json"));
        QVERIFY(record);
        QCOMPARE(record->SerialNumber, QString("../PSU 7"));
        QCOMPARE(Bytes(base + ".judgement.json"), JudgementJson(unit.Report.Judgement));
        QVERIFY(Bytes(base + ".pdf").startsWith("%PDF"));
        // Nothing else in the folder (no temporary file left), nothing outside it.
        QCOMPARE(QDir(dir.filePath("archive")).entryList(QDir::Files | QDir::Hidden).size(), 4);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void NeverOverwrites_data()
    {
        QTest::addColumn<QString>("taken");  // the file of an earlier unit already there
        QTest::newRow("result file") << ".dat";
        QTest::newRow("companion record") << ".json";
        QTest::newRow("judgement") << ".judgement.json";
        QTest::newRow("report") << ".pdf";
    }
    void NeverOverwrites()
    {
        QFETCH(QString, taken);
        QTemporaryDir dir;
        const QString first = dir.filePath("SN1_20260512-081500");
        {
            QFile f(first + taken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier unit");
        }
        const TArchiveWrite w = WriteUnitArchive(dir.path(), Unit("SN1"));
        QVERIFY2(w.Written, qPrintable(w.Error));
        QCOMPARE(w.Base, first + "-2");
        QCOMPARE(Bytes(first + taken), QByteArray("an earlier unit"));
        // A third unit of the same serial and second takes the next name.
        const TArchiveWrite third = WriteUnitArchive(dir.path(), Unit("SN1"));
        QVERIFY2(third.Written, qPrintable(third.Error));
        QCOMPARE(third.Base, first + "-3");
        QCOMPARE(QFileInfo(first + "-2.dat").size(), ResultFileSize);
    }

    void FailuresReportedAndNothingLeft_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder is a file") << "folder" << "The archive folder";
        QTest::newRow("disk full at the result file") << "dat" << "SN2_20260512-081500.dat cannot be written: No space left on device";
        QTest::newRow("report cannot be written") << "pdf" << "SN2_20260512-081500.pdf cannot be written";
    }
    void FailuresReportedAndNothingLeft()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QString folder = dir.filePath("archive");
        TArchiveUnit unit = Unit("SN2");
        if (fault == "folder") {
            QFile f(dir.filePath("file"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            folder = dir.filePath("file/archive");
        }
        if (fault == "dat")
            unit.WriteData = [](const QString&, QString* why) {
                *why = "No space left on device";
                return false;
            };
        if (fault == "pdf")
            unit.WriteData = [](const QString& path, QString* why) {
                // Something in the way of the report, found only after three files were written.
                QDir().mkpath(QString(path).replace(".dat", ".pdf"));
                return WriteFileAtomically(path, QByteArray(ResultFileSize, '\0'), why);
            };
        const TArchiveWrite w = WriteUnitArchive(folder, unit);
        QVERIFY(!w.Written);
        QVERIFY2(w.Error.contains(error), qPrintable(w.Error));
        QVERIFY(w.Files.isEmpty());
        // No part of the archive stays behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

        // The unit is still at hand: once the folder is mended it is written whole.
        if (fault == "pdf")
            QVERIFY(QDir(folder + "/SN2_20260512-081500.pdf").removeRecursively());
        unit.WriteData = {};
        const TArchiveWrite again = WriteUnitArchive(dir.filePath("mended"), unit);
        QVERIFY2(again.Written, qPrintable(again.Error));
        QCOMPARE(again.Files.size(), 4);
    }
};

TARVIK_TEST(UnitArchiveTest)
#include "UnitArchiveTest.moc"
