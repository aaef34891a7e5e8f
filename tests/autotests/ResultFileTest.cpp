// The result data file as the operator uses it through "Save Data" and "Load Data": the exact
// layout (checked against files built here from the documented offsets, not by our writer),
// the naming, the messages, partial and damaged files, and a failed save.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

#include "ResultFileBytes.h"
#include "TestRegistry.h"
#include "WindowFixture.h"
#include "autotests/ResultFile.h"
#include "autotests/ResultStore.h"
#include "core/AppSettings.h"
#include "graphs/ColorScales.h"
#include "graphs/GraphFrame.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphReadouts.h"
#include "ui/ChannelControls.h"
#include "core/Fonts.h"
#include "ui/MainForm.h"

using namespace ResultBytes;

namespace {
// These are the exact dialog descriptions the fixture records for a failed load and a failed save,
// and for a successful save, whose caption is the application title.
const QString LoadError = DescribeDialog("MessageBox", "Error", "An error occured while loading data!", TDialogIcon::Error);
const QString SaveError = DescribeDialog("MessageBox", "Error", "An error occured while saving data!", TDialogIcon::Error);
QString Saved() { return DescribeDialog("Message", ApplicationTitle(), "Data successfully saved."); }

// Writes a text field of the DUT block: one length byte, then at most 30 characters. The length
// byte is written as given, even above 30 or unequal to the text's size, so files with
// inconsistent fields can be built.
void PutText(QByteArray& file, qint64 at, int lengthByte, const QByteArray& chars)
{
    file[at] = char(lengthByte);
    for (int i = 0; i < chars.size() && i < 30; ++i)
        file[at + 1 + i] = chars[i];
}

// The pixel in the middle of cell (row, column) of a load map at the default 5 x 5 dots.
QPoint CellCentre(int row, int column) { return CellOrigin(60, 380, 5, 5, row, column) + QPoint(2, 2); }
// Keeps only the low 24 bits, so the alpha channel never takes part in a comparison.
QRgb PixelAt(int image, QPoint at) { return GraphImages[image]->Bitmap().pixel(at) & 0xFFFFFF; }
QRgb Colour(int n) { return ColorOf(GraphColor(n)).rgb() & 0xFFFFFF; }
QString ShortFileError(const QString& detail)
{
    return DescribeDialog("MessageBox", "Error", "An error occured while loading data!\n\n" + detail, TDialogIcon::Error);
}
// Where each of the 26 blocks of the file ends, in file order.
QList<qint64> BlockEnds()
{
    QList<qint64> ends;
    for (int k = 1; k <= 11; ++k)
        ends << 96000LL * k;
    for (int k = 1; k <= 11; ++k)
        ends << 1056000LL + 24000LL * k;
    ends << 1320400 << 1322000 << 1322154 << 1323754;
    return ends;
}
} // namespace

class ResultFileTest : public QObject {
    Q_OBJECT
    std::optional<TWindowFixture> Fixture;

    // Queues the path as the answer to the next file dialog, clicks the cross-load Save button and
    // checks that the first recorded call was a save-file dialog; an empty path answers as a
    // cancel.
    void Save(const QString& path)
    {
        Fixture->Dialogs.AnswerFile(path);
        MForm->bKHXSave->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("SaveFile"));
    }
    // Does the same through the Load button, expecting an open-file dialog.
    void Load(const QString& path)
    {
        Fixture->Dialogs.AnswerFile(path);
        MForm->bKHXLoad->click();
        QCOMPARE(Fixture->Dialogs.Take().Kind, QString("OpenFile"));
    }
    // The KHX page on show with the map of `channel`.
    void ShowMap(int channel)
    {
        MForm->PC->setCurrentWidget(MForm->TabKHX);
        MForm->KHX_GPC->setCurrentWidget(MForm->GraphSheet[channel]);
    }

private slots:
    // RegisterTahoma runs once for the whole class; each test gets a fresh fixture in init, and
    // cleanup finishes it.
    void initTestCase() { RegisterTahoma(); }
    void init() { Fixture.emplace(); }
    void cleanup() { TARVIK_FINISH_WINDOW(Fixture); }

    // Right after start-up every result is zero. The file is therefore zero except in the DUT
    // block, whose only non-zero words are the default maximum currents of the eleven channels,
    // two bytes each from offset 132.
    void ASaveAfterStartUpIsZeroButTheDutBlock()
    {
        Fixture->Open();
        Save(Fixture->Path("run1"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});
        const QByteArray file = Fixture->ReadFile("run1.dat");
        QCOMPARE(file.size(), 1323754);
        QCOMPARE(file.left(1322000), QByteArray(1322000, '\0'));
        QCOMPARE(file.mid(1322154), QByteArray(1600, '\0'));
        QByteArray dut(154, '\0');
        const int maxCurrents[] = {20, 25, 10, 25, 25, 25, 30, 30, 30, 30, 30};
        for (int n = 1; n <= 11; ++n)
            PutWord(dut, 132 + 2 * (n - 1), uint16_t(maxCurrents[n - 1]));
        QCOMPARE(file.mid(1322000, 154), dut);
    }

    // The rows show the rule: .dat is added only when the chosen path holds no lower-case ".dat"
    // anywhere. So "run1.DAT" gains a second extension, while "run.data" and a path through
    // "old.dat" keep their names.
    void TheNameItIsSavedUnder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "run1" << "run1.dat";
        QTest::newRow("the extension in other letters") << "run1.DAT" << "run1.DAT.dat";
        QTest::newRow("already .dat") << "run1.dat" << "run1.dat";
        QTest::newRow("a folder whose name holds .dat") << "old.dat/run2" << "old.dat/run2";
        QTest::newRow(".dat inside the name") << "run.data" << "run.data";
    }
    void TheNameItIsSavedUnder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        // The naming is checked on its own first, then through a real save.
        QCOMPARE(DataFileName(chosen), saved);
        TMForm& form = Fixture->Open();
        // The folder must exist for the "old.dat/run2" row to save at all.
        QDir(Fixture->Dir()).mkpath("old.dat");
        Save(Fixture->Path(chosen));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});
        QCOMPARE(Fixture->ReadFile(saved).size(), 1323754);
        // The dialog offers the extended name next time.
        QCOMPARE(form.SD.FileName, Fixture->Path(saved));
        QCOMPARE(Fixture->Dialogs.FileDialogs.last().Filter, QString("Data files (*.dat)|*.dat"));
        QVERIFY(Fixture->Dialogs.FileDialogs.last().OverwritePrompt);
    }

    // An empty answer cancels both dialogs: no further dialog is recorded and no .dat file
    // appears.
    void CancelledDialogsDoNothing()
    {
        Fixture->Open();
        Save(QString());
        Load(QString());
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QCOMPARE(QDir(Fixture->Dir()).entryList({"*.dat"}, QDir::Files), QStringList());
    }

    // Round trip: the results and every DUT field go out and come back byte for byte, and a second
    // save of what was loaded is identical to the first file.
    void SaveThenLoadGivesEveryBitBack()
    {
        TMForm& form = Fixture->Open();
        FillRandomResults();
        TDutDescription& dut = AppSettings.DutDescription;
        // A non-ASCII character, a serial number that fills all 30 characters and non-zero
        // reserved bytes check that the text fields and the reserved bytes survive unchanged.
        dut.Vendor = QString::fromLatin1("K\xf6ln Power");
        dut.Model = "ATX-650";
        dut.Code = "C1";
        dut.SN = QString(30, 'S');
        dut.Power = 650;
        for (int i = 0; i < 6; ++i)
            dut.Reserved[i] = uint8_t(0xA0 + i);
        dut.MaxCurrent[4] = 18;
        const TDutDescription before = dut;
        // Takes a raw byte copy of the whole store, which is compared with memcmp after the load.
        QByteArray store(reinterpret_cast<const char*>(&ResultStore), sizeof(ResultStore));
        Save(Fixture->Path("all.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});

        ClearResults();
        dut = TDutDescription{};
        Load(Fixture->Path("all.dat"));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QVERIFY(std::memcmp(store.constData(), &ResultStore, sizeof(ResultStore)) == 0);
        QCOMPARE(dut.Vendor, before.Vendor);
        QCOMPARE(dut.Model, before.Model);
        QCOMPARE(dut.Code, before.Code);
        QCOMPARE(dut.SN, before.SN);
        QCOMPARE(dut.Power, before.Power);
        QVERIFY(std::memcmp(dut.Reserved, before.Reserved, 6) == 0);
        QVERIFY(std::memcmp(&dut.MaxCurrent, &before.MaxCurrent, sizeof(dut.MaxCurrent)) == 0);
        // Loading a DUT description also sets each channel's slider maximum from its MaxCurrent.
        QCOMPARE(form.PSUCBar[4]->maximum(), 18);
        Save(Fixture->Path("again.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});
        QCOMPARE(Fixture->ReadFile("again.dat"), Fixture->ReadFile("all.dat"));
    }

    void AFileFromAnotherProgramLoads()
    {
        // The file is built byte by byte from the layout, so the reader is checked against the
        // offsets and not against the program's writer. Index 201 is row 2, column 2, at 200
        // columns a row, and each point is a voltage float followed by a current float.
        QByteArray file(1323754 + 100, '\0');  // bytes beyond the layout are ignored
        PutFloat(file, CrossLoadOffset(4, 201), 12.06f);  // +12V1, row 2, column 2
        PutFloat(file, CrossLoadOffset(4, 201) + 4, 7.5f);
        PutFloat(file, CrossLoadOffset(11, 11999), 11.9f);  // +12V8, row 60, column 200
        PutWord(file, NoiseOffset(1, 0), 42);
        PutWord(file, NoiseOffset(11, 11999), 65535);
        // Step 3 of the ratio block lies at 1,320,000 + 2 × 3: one byte of power factor in
        // hundredths, then one byte of efficiency in per cent.
        file[1320000 + 2 * 3] = char(95);  // step 3: power factor 0.95, 87 %
        file[1320000 + 2 * 3 + 1] = char(87);
        // Step 3 of the temperature and fan block lies at 1,320,400 + 8 × 3: a float temperature,
        // then the two fan speeds as words.
        PutFloat(file, 1320400 + 8 * 3, 41.5f);
        PutWord(file, 1320400 + 8 * 3 + 4, 1200);
        PutWord(file, 1320400 + 8 * 3 + 6, 1350);
        PutText(file, 1322000, 7, "Voltaic");
        PutText(file, 1322000 + 31, 40, QByteArray(30, 'M'));  // a length byte past its field
        PutText(file, 1322000 + 62, 0, "remains");             // bytes after the length mean nothing
        PutText(file, 1322000 + 93, 3, "123");
        PutWord(file, 1322000 + 124, 650);
        PutWord(file, 1322000 + 132 + 2 * 3, 18);  // +12V1 at most 18 A
        PutFloat(file, 1322154 + 8 * 5, 5.01f);    // +5Vstb step 5, at an unaligned offset
        PutFloat(file, 1322154 + 8 * 5 + 4, 0.75f);
        Fixture->WriteFile("other.dat", file);

        TMForm& form = Fixture->Open();
        ShowMap(4);
        Load(Fixture->Path("other.dat"));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        // Store grids are indexed from 1: file index 201 lands in row 2, column 2, and the noise
        // point at index 0 lands in [1][1][1].
        QCOMPARE(ResultStore.CrossLoadGrid[4][2][2].voltage, 12.06f);
        QCOMPARE(ResultStore.CrossLoadGrid[4][2][2].current, 7.5f);
        QCOMPARE(ResultStore.CrossLoadGrid[11][60][200].voltage, 11.9f);
        QCOMPARE(ResultStore.NoiseGrid[1][1][1], uint16_t(42));
        QCOMPARE(ResultStore.NoiseGrid[11][60][200], uint16_t(65535));
        QCOMPARE(ResultStore.EfficiencyRun.ratios[3].powerFactor, uint8_t(95));
        QCOMPARE(ResultStore.EfficiencyRun.ratios[3].efficiency, uint8_t(87));
        QCOMPARE(ResultStore.EfficiencyRun.thermal[3].temperature, 41.5f);
        QCOMPARE(ResultStore.EfficiencyRun.thermal[3].fan2Speed, uint16_t(1350));
        QCOMPARE(ResultStore.StandbyRun[5].voltage, 5.01f);
        QCOMPARE(ResultStore.StandbyRun[5].current, 0.75f);
        const TDutDescription& dut = AppSettings.DutDescription;
        QCOMPARE(dut.Vendor, QString("Voltaic"));
        // A length byte of 40 yields only the field's 30 characters.
        QCOMPARE(dut.Model, QString(30, 'M'));
        QCOMPARE(dut.Code, QString());
        QCOMPARE(dut.SN, QString("123"));
        QCOMPARE(dut.Power, uint16_t(650));
        QCOMPARE(dut.MaxCurrent[4], uint16_t(18));
        // Channels that the file leaves at zero load as zero, not as the defaults.
        QCOMPARE(dut.MaxCurrent[1], uint16_t(0));
        QCOMPARE(form.PSUCBar[4]->maximum(), 18);

        // The load repainted the map on show, and its readout shows the loaded point.
        QCOMPARE(PixelAt(4, CellCentre(2, 2)), Colour(DeviationColorIndex(VoltageDeviation(12.06f, 12))));
        // Cell (1, 1) was never written, so it keeps the background.
        QCOMPARE(PixelAt(4, CellCentre(1, 1)), Colour(BackgroundColor));
        const QPoint at = CellCentre(2, 2);
        // Moving the mouse over the cell fills the three readout labels with that point's values.
        Image1MouseMove(GraphImages[4], at.x(), at.y());
        // 12.06 V against 12 V is 0.5 % off, the same deviation that picked the cell's colour
        // above.
        QCOMPARE(form.Graph_KHX_VLabel->text(), QString("Voltage, V: 12.060"));
        QCOMPARE(form.Graph_KHX_CLabel->text(), QString("Current, A: 7.500"));
        QCOMPARE(form.Graph_KHX_DLabel->text(), QString("Delta V, %: 0.500"));
    }

    void ValuesThatAreNotNumbersAreNoMeasurement()
    {
        QByteArray file(1323754, '\0');
        // NaN and infinity both mean no measurement: the cell stays background and the readout
        // labels stay empty, while the finite 12.0 V at index 2 paints the colour of zero
        // deviation.
        PutFloat(file, CrossLoadOffset(4, 0), std::numeric_limits<float>::quiet_NaN());
        PutFloat(file, CrossLoadOffset(4, 0) + 4, std::numeric_limits<float>::quiet_NaN());
        PutFloat(file, CrossLoadOffset(4, 1), std::numeric_limits<float>::infinity());
        PutFloat(file, CrossLoadOffset(4, 2), 12.0f);
        // Rail 5's minus infinity sits in cell (1, 3), the same cell as rail 4's 12.0 V, for the
        // summary check below.
        PutFloat(file, CrossLoadOffset(5, 2), -std::numeric_limits<float>::infinity());
        Fixture->WriteFile("damaged.dat", file);
        TMForm& form = Fixture->Open();
        form.ATEdit[4]->setText("2");
        ShowMap(4);
        Load(Fixture->Path("damaged.dat"));
        QVERIFY(Fixture->Dialogs.Calls.isEmpty());
        QCOMPARE(PixelAt(4, CellCentre(1, 1)), Colour(BackgroundColor));
        QCOMPARE(PixelAt(4, CellCentre(1, 2)), Colour(BackgroundColor));
        QCOMPARE(PixelAt(4, CellCentre(1, 3)), Colour(DeviationColorIndex(0)));
        const QPoint at = CellCentre(1, 1);
        Image1MouseMove(GraphImages[4], at.x(), at.y());
        QCOMPARE(form.Graph_KHX_VLabel->text(), QString("Voltage, V: "));
        QCOMPARE(form.Graph_KHX_CLabel->text(), QString("Current, A: "));
        QCOMPARE(form.Graph_KHX_DLabel->text(), QString("Delta V, %: "));
        // The summary of two rails leaves out the rail that is not a number.
        ShowMap(SummaryImage);
        QCOMPARE(PixelAt(SummaryImage, CellCentre(1, 3)), Colour(DeviationColorIndex(VoltageDeviation(6, 12))));
        // With rail 4's value at infinity there, the summary cell stays background.
        QCOMPARE(PixelAt(SummaryImage, CellCentre(1, 2)), Colour(BackgroundColor));
    }

    void AShortFileKeepsItsCompleteBlocksAndClearsTheRest()
    {
        QByteArray file(1322000, '\0');  // ends before the DUT description
        PutFloat(file, CrossLoadOffset(1, 0), 3.3f);
        PutWord(file, NoiseOffset(2, 0), 17);
        // This byte of the ratio block is the first step's power factor.
        file[1320000] = char(90);
        Fixture->WriteFile("short.dat", file);
        TMForm& form = Fixture->Open();
        ShowMap(1);
        // The map is blank before the load, so the later check proves that the failed load still
        // repainted it.
        QCOMPARE(PixelAt(1, CellCentre(1, 1)), Colour(BackgroundColor));
        // What the unit loaded before left behind: none of it may stay beside the new file's results.
        AppSettings.DutDescription.Vendor = "Unit A";
        ResultStore.StandbyRun[0] = StandbyPoint{5.0f, 1.0f};
        Load(Fixture->Path("short.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{ShortFileError("The file ends after 1,322,000 of 1,323,754 bytes. Not in it, and now "
                                            "empty: the DUT description and the +5Vstb run.")});
        QCOMPARE(ResultStore.CrossLoadGrid[1][1][1].voltage, 3.3f);
        QCOMPARE(ResultStore.NoiseGrid[2][1][1], uint16_t(17));
        QCOMPARE(ResultStore.EfficiencyRun.ratios[0].powerFactor, uint8_t(90));
        // The blocks the file lacks are emptied, not kept: the vendor and the +5Vstb point go to
        // zero, and so does the slider's range, through the cleared maximum currents.
        QCOMPARE(AppSettings.DutDescription.Vendor, QString());
        QCOMPARE(ResultStore.StandbyRun[0].voltage, 0.0f);
        QCOMPARE(form.PSUCBar[1]->maximum(), 0);
        // Repainted after the failure too.
        QCOMPARE(PixelAt(1, CellCentre(1, 1)), Colour(DeviationColorIndex(0)));
        // Saved again, the file holds the short file's results and nothing of the unit before.
        Save(Fixture->Path("again.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});
        // The re-saved file is the short file with its two missing blocks, 1,754 bytes, written as
        // zeros.
        QCOMPARE(Fixture->ReadFile("again.dat"), file + QByteArray(1323754 - 1322000, '\0'));
    }

    // Every block of the file carries its own byte, so a block taken over, one cleared and one
    // left alone can be told apart; the DUT description is unit B's.
    void EveryCutPositionAroundABlockBoundary_data()
    {
        // The rows cover an empty file, a single byte, and every block end less one byte, exactly
        // and plus one byte. "complete" counts the whole blocks; for example, block 3 ends at
        // exactly 384,000, which holds 4 whole blocks.
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("complete");  // blocks the file holds whole
        const QList<qint64> ends = BlockEnds();
        QTest::newRow("empty file") << 0 << 0;
        QTest::newRow("one byte") << 1 << 0;
        for (int i = 0; i < ends.size(); ++i) {
            const int end = int(ends[i]);
            QTest::addRow("block %d less one byte", i) << end - 1 << i;
            QTest::addRow("block %d exactly", i) << end << i + 1;
            QTest::addRow("block %d and one byte", i) << end + 1 << i + 1;
        }
    }
    void EveryCutPositionAroundABlockBoundary()
    {
        QFETCH(int, cut);
        QFETCH(int, complete);
        const QList<qint64> ends = BlockEnds();
        // The buffer is one byte longer than the layout, so the "block 25 and one byte" row can
        // cut there.
        QByteArray whole(1323754 + 1, '\0');
        qint64 begin = 0;
        for (int i = 0; i < ends.size(); ++i) {
            // Block i is filled with byte 0x10 + i, so each block in the store can be traced to
            // its source.
            whole.replace(begin, ends[i] - begin, QByteArray(ends[i] - begin, char(0x10 + i)));
            begin = ends[i];
        }
        QByteArray dut(154, '\0');
        PutText(dut, 0, 6, "Unit B");
        for (int n = 1; n <= 11; ++n)
            PutWord(dut, 132 + 2 * (n - 1), 17);
        // The DUT block is then overwritten with a real description: vendor "Unit B" and 17 as
        // every maximum current.
        whole.replace(1322000, 154, dut);
        Fixture->WriteFile("cut.dat", whole.left(cut));

        TMForm& form = Fixture->Open();
        // Random results and the vendor "Unit A" fill the store first, and the snapshot records
        // them.
        FillRandomResults();
        AppSettings.DutDescription.Vendor = "Unit A";
        const QByteArray before(reinterpret_cast<const char*>(&ResultStore), sizeof(ResultStore));
        Load(Fixture->Path("cut.dat"));
        const QStringList shown = Fixture->Dialogs.TakeAll();
        // A message appears unless all 26 blocks are whole.
        QCOMPARE(shown.size(), complete == ends.size() ? 0 : 1);

        // Store offsets: the file's, except the +5Vstb run, which follows the DUT description.
        const QByteArray store(reinterpret_cast<const char*>(&ResultStore), sizeof(ResultStore));
        begin = 0;
        for (int i = 0; i < ends.size(); ++i) {
            const qint64 size = ends[i] - begin;
            const qint64 at = i == 25 ? 1322000 : begin;
            begin = ends[i];
            // Block 24 is the DUT description, which goes to the settings rather than the store;
            // the vendor and slider checks below cover it.
            if (i == 24)
                continue;
            // A whole block holds its own byte, and a missing block is zeroed if anything loaded;
            // with no whole block at all, the store is left exactly as it was.
            const QByteArray expected = i < complete ? QByteArray(size, char(0x10 + i))
                                        : complete > 0 ? QByteArray(size, '\0')
                                                       : before.mid(at, size);
            QVERIFY2(store.mid(at, size) == expected, qPrintable(QString("block %1").arg(i)));
        }
        // The DUT block is index 24, so it is whole only when complete exceeds 24. The 25 for an
        // untouched store is channel 4's default maximum current.
        const QString vendor = complete > 24 ? "Unit B" : complete > 0 ? "" : "Unit A";
        const int maximum = complete > 24 ? 17 : complete > 0 ? 0 : 25;
        QCOMPARE(AppSettings.DutDescription.Vendor, vendor);
        QCOMPARE(form.PSUCBar[4]->maximum(), maximum);
    }

    void AShortFileSaysWhatItLacked_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("message");
        // 95,999 is one byte short of the first block, so nothing loads and the message says so.
        QTest::newRow("nothing whole") << 95999
                                       << "The file holds no complete block of results (95,999 of 1,323,754 bytes): "
                                          "nothing was loaded.";
        QTest::newRow("one cross-load map") << 96000
                                            << "The file ends after 96,000 of 1,323,754 bytes. Not in it, and now empty: "
                                               "the cross-load maps of +5V to +12V8, the noise maps of every rail, the "
                                               "power factor and efficiency curves, the temperature and fan curves, the "
                                               "DUT description and the +5Vstb run.";
        // 960,005 bytes hold ten maps whole, so the eleventh is named alone.
        QTest::newRow("all but the last cross-load map") << 96000 * 10 + 5
                                                         << "The file ends after 960,005 of 1,323,754 bytes. Not in it, "
                                                            "and now empty: the cross-load map of +12V8, the noise maps of "
                                                            "every rail, the power factor and efficiency curves, the "
                                                            "temperature and fan curves, the DUT description and the "
                                                            "+5Vstb run.";
        // Three noise maps are whole, and the message names the rails from +12V1, which are the
        // fourth to eleventh maps.
        QTest::newRow("inside the noise maps") << 1056000 + 24000 * 3
                                               << "The file ends after 1,128,000 of 1,323,754 bytes. Not in it, and now "
                                                  "empty: the noise maps of +12V1 to +12V8, the power factor and "
                                                  "efficiency curves, the temperature and fan curves, the DUT "
                                                  "description and the +5Vstb run.";
        // The cut falls one byte into the temperature and fan block, so the ratio block still
        // counts as whole.
        QTest::newRow("inside the fan curves") << 1320401
                                               << "The file ends after 1,320,401 of 1,323,754 bytes. Not in it, and now "
                                                  "empty: the temperature and fan curves, the DUT description and the "
                                                  "+5Vstb run.";
        QTest::newRow("inside the +5Vstb run") << 1323000
                                               << "The file ends after 1,323,000 of 1,323,754 bytes. Not in it, and now "
                                                  "empty: the +5Vstb run.";
    }
    void AShortFileSaysWhatItLacked()
    {
        QFETCH(int, cut);
        QFETCH(QString, message);
        Fixture->WriteFile("short.dat", QByteArray(cut, '\0'));
        Fixture->Open();
        Load(Fixture->Path("short.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{ShortFileError(message)});
    }

    void AFileEndingInsideABlockLeavesThatBlock()
    {
        // Fifty bytes of the second map are present, but the map is incomplete, so its first point
        // still reads zero.
        QByteArray file(96000 + 50, '\0');
        PutFloat(file, CrossLoadOffset(1, 0), 3.3f);
        PutFloat(file, CrossLoadOffset(2, 0), 5.0f);  // in the incomplete second block
        Fixture->WriteFile("cut.dat", file);
        Fixture->Open();
        Load(Fixture->Path("cut.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(),
                 QStringList{ShortFileError("The file ends after 96,050 of 1,323,754 bytes. Not in it, and now empty: "
                                            "the cross-load maps of +5V to +12V8, the noise maps of every rail, the "
                                            "power factor and efficiency curves, the temperature and fan curves, the "
                                            "DUT description and the +5Vstb run.")});
        QCOMPARE(ResultStore.CrossLoadGrid[1][1][1].voltage, 3.3f);
        QCOMPARE(ResultStore.CrossLoadGrid[2][1][1].voltage, 0.0f);
        // A missing file gives the plain load error with no detail.
        Load(Fixture->Path("missing.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{LoadError});
    }

    void AFailedSaveKeepsThePreviousFile()
    {
        Fixture->Open();
        Save(Fixture->Path("keep.dat"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{Saved()});
        const QByteArray previous = Fixture->ReadFile("keep.dat");
        const QByteArray previousRecord = Fixture->ReadFile("keep.json");
        FillRandomResults();

        // A disk that fills up half-way through the file.
        rlimit old{};
        // Sets a file size limit of 500,000 bytes with SIGXFSZ ignored, so writes past it fail
        // with an error instead of ending the process. The limit and the handler are restored
        // before any check, because a failed check returns from the test.
        getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 500000;
        setrlimit(RLIMIT_FSIZE, &small);
        Save(Fixture->Path("keep.dat"));
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);

        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{SaveError});
        // The previous file is untouched, and no partial or temporary file remains beside it.
        QCOMPARE(Fixture->ReadFile("keep.dat"), previous);
        // The companion record of the good file stays with it.
        QCOMPARE(Fixture->ReadFile("keep.json"), previousRecord);
        QCOMPARE(QDir(Fixture->Dir()).entryList(QDir::Files), (QStringList{"keep.dat", "keep.json"}));

        // A save into a folder that does not exist fails and does not create the folder.
        Save(Fixture->Path("no such folder/run"));
        QCOMPARE(Fixture->Dialogs.TakeAll(), QStringList{SaveError});
        QVERIFY(!QDir(Fixture->Path("no such folder")).exists());
    }
};

TARVIK_TEST(ResultFileTest)
#include "ResultFileTest.moc"
