/*
 * Saves and loads the result store as one flat file, block after block, with the DUT description
 * encoded by hand in the middle. Each block except the DUT one is a pointer and size into
 * ResultStore, so writing and reading copy raw memory. Reading collects every whole block first
 * and only then overwrites the store, clearing whatever the file lacks. It also builds the failure
 * text that names the missing blocks. The save and load entry points wrap this with a file dialog,
 * the companion record and a graph repaint.
 */
#include "autotests/ResultFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "autotests/CompanionRecord.h"
#include "autotests/RunProgress.h"
#include "autotests/StandRunControls.h"
#include "core/Dialogs.h"
#include "autotests/RunGraphHooks.h"
#include "monitor/ManualLoading.h"

namespace {

// The result file's open and save dialogs: the window's, or without a window the runs' own.
TFileDialog& ResultSaveDialog()
{
    // Built once on first call and kept, so a name chosen in it is offered again the next time
    // there is no window.
    static TFileDialog own{QStringLiteral("Data files (*.dat)|*.dat"), QString(), QString(), true};
    return StandRunControls.SaveDialog ? *StandRunControls.SaveDialog : own;
}

TFileDialog& ResultOpenDialog()
{
    static TFileDialog own{QStringLiteral("Data files (*.dat)|*.dat"), QString(), QString(), false};
    return StandRunControls.OpenDialog ? *StandRunControls.OpenDialog : own;
}

// Four text fields fill bytes 0 to 123, so the rated power starts at 4 × 31 = 124. Its two bytes
// end at 126, where the six reserved bytes begin, so the currents start at 132.
constexpr int TextFieldSize = 31;  // length byte + 30 characters
constexpr int PowerOffset = 124;
constexpr int ReservedOffset = 126;
constexpr int MaxCurrentOffset = 132;
// With eleven channels the currents take 132 + 22 = 154 bytes, the whole DUT block.
static_assert(MaxCurrentOffset + 2 * LoadChannelCount == DutBlockSize);

// One block of the file: where its bytes live in memory. The DUT description has no memory
// image of its own, so it is encoded and decoded on its way.
struct TBlock {
    // Points straight into ResultStore: a block's memory image is its bytes in the file.
    void* Data;
    qint64 Size;
};

// The store's blocks before the DUT description, in file order.
std::vector<TBlock> StoreBlocksBeforeDut()
{
    // Indices 0 to 10 are the cross-load channels and 11 to 21 the noise channels, both numbered
    // from 1. Index 22 is the ratios and 23 the thermal block, which puts the DUT at 24 and +5Vstb
    // at 25, as DutBlockIndex and StandbyBlockIndex expect.
    std::vector<TBlock> blocks;
    for (int k = 1; k <= LoadChannelCount; ++k)
        blocks.push_back({&ResultStore.CrossLoadGrid[k], sizeof(ResultStore.CrossLoadGrid[k])});
    for (int k = 1; k <= LoadChannelCount; ++k)
        blocks.push_back({&ResultStore.NoiseGrid[k], sizeof(ResultStore.NoiseGrid[k])});
    blocks.push_back({&ResultStore.EfficiencyRun.ratios, sizeof(ResultStore.EfficiencyRun.ratios)});
    blocks.push_back({&ResultStore.EfficiencyRun.thermal, sizeof(ResultStore.EfficiencyRun.thermal)});
    return blocks;
}

TBlock StandbyBlock() { return {&ResultStore.StandbyRun, sizeof(ResultStore.StandbyRun)}; }

void PutText(char* field, const QString& text)
{
    // Cut to DutTextLength characters before conversion, so the length byte never exceeds the
    // field. The bytes after the text stay as the caller zeroed them: "ATX" gives 3, 'A', 'T', 'X'
    // and then zeros.
    const QByteArray bytes = text.left(DutTextLength).toLatin1();
    field[0] = static_cast<char>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString GetText(const char* field)
{
    // Read as unsigned, so a length byte of 200 reads as 30 rather than a negative length.
    const int length = std::min<int>(static_cast<uint8_t>(field[0]), DutTextLength);
    return QString::fromLatin1(field + 1, length);
}

void PutWord(char* at, uint16_t value)
{
    // Low byte first whatever the host's order: 0x1234 is written as 0x34, 0x12.
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

uint16_t GetWord(const char* at)
{
    // Each byte goes through uint8_t so a signed char above 0x7F does not spread sign bits into
    // the upper byte.
    return static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | static_cast<uint8_t>(at[1]) << 8);
}

bool WriteBlock(QSaveFile& file, const void* data, qint64 size)
{
    // A short write counts as a failure, not only an error.
    return file.write(static_cast<const char*>(data), size) == size;
}

} // namespace

QByteArray EncodeDutBlock(const TDutDescription& dut)
{
    // Zero-filled, so unused text bytes are written as zeros.
    QByteArray block(DutBlockSize, '\0');
    char* b = block.data();
    PutText(b + 0 * TextFieldSize, dut.Vendor);
    PutText(b + 1 * TextFieldSize, dut.Model);
    PutText(b + 2 * TextFieldSize, dut.Code);
    PutText(b + 3 * TextFieldSize, dut.SN);
    PutWord(b + PowerOffset, dut.Power);
    std::memcpy(b + ReservedOffset, dut.Reserved, sizeof(dut.Reserved));
    // Channel n sits at 132 + 2(n − 1): channel 1 at 132, channel 11 at 152.
    for (int n = 1; n <= LoadChannelCount; ++n)
        PutWord(b + MaxCurrentOffset + 2 * (n - 1), dut.MaxCurrent[n]);
    return block;
}

void DecodeDutBlock(const QByteArray& block, TDutDescription& dut)
{
    // Checked only in debug builds; ReadResultFile hands over exactly DutBlockSize bytes.
    Q_ASSERT(block.size() == DutBlockSize);
    const char* b = block.constData();
    dut.Vendor = GetText(b + 0 * TextFieldSize);
    dut.Model = GetText(b + 1 * TextFieldSize);
    dut.Code = GetText(b + 2 * TextFieldSize);
    dut.SN = GetText(b + 3 * TextFieldSize);
    dut.Power = GetWord(b + PowerOffset);
    std::memcpy(dut.Reserved, b + ReservedOffset, sizeof(dut.Reserved));
    for (int n = 1; n <= LoadChannelCount; ++n)
        dut.MaxCurrent[n] = GetWord(b + MaxCurrentOffset + 2 * (n - 1));
}

QString DataFileName(const QString& chosen)
{
    return chosen.contains(QLatin1String(".dat"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".dat");
}

bool WriteResultFile(const QString& path)
{
    QSaveFile file(path);
    // Unbuffered: a write that fails is seen by that write. A buffered last block would be
    // written by commit's flush, whose failure (a full disk) QSaveFile does not remember.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // The && chain writes nothing after the first failed block.
    bool written = true;
    for (const TBlock& block : StoreBlocksBeforeDut())
        written = written && WriteBlock(file, block.Data, block.Size);
    // The DUT block comes from the settings, not the store, between the thermal block and the
    // +5Vstb run.
    const QByteArray dut = EncodeDutBlock(AppSettings.DutDescription);
    written = written && WriteBlock(file, dut.constData(), dut.size());
    const TBlock standby = StandbyBlock();
    written = written && WriteBlock(file, standby.Data, standby.Size);
    if (!written) {
        // The temporary file is discarded, so the target is left as it was.
        file.cancelWriting();
        return false;
    }
    // The rename onto the target happens here; its failure is the result.
    return file.commit();
}

QByteArray ResultFileBytes()
{
    QByteArray bytes;
    // Reserved at full size so appending the 26 blocks does not reallocate. The order matches
    // WriteResultFile byte for byte.
    bytes.reserve(ResultFileSize);
    for (const TBlock& block : StoreBlocksBeforeDut())
        bytes.append(static_cast<const char*>(block.Data), block.Size);
    bytes.append(EncodeDutBlock(AppSettings.DutDescription));
    const TBlock standby = StandbyBlock();
    bytes.append(static_cast<const char*>(standby.Data), standby.Size);
    return bytes;
}

namespace {

// A result kind that spans one block per load channel: "the cross-load maps of +5V to +12V8".
QString ChannelBlocksText(const QString& singular, const QString& plural, int firstChannel)
{
    // firstChannel runs from 1 to LoadChannelCount. With 3 it gives "the cross-load maps of" the
    // third name "to" the last.
    if (firstChannel == 1)
        return plural + QStringLiteral(" of every rail");
    if (firstChannel == LoadChannelCount)
        return singular + QStringLiteral(" of ") + LoadChannelNames[LoadChannelCount];
    return plural + QStringLiteral(" of ") + LoadChannelNames[firstChannel] + QStringLiteral(" to ") +
           LoadChannelNames[LoadChannelCount];
}

} // namespace

// firstMissing is a block index from 0 to 26. For 13 the cross-load maps are whole, since 13 is at
// least 11. The noise maps start at channel 13 − 11 + 1 = 3, and the curves, DUT and +5Vstb
// follow: "A, B, C, D and E". For 24 only "the DUT description and the +5Vstb run"; for 26, an
// empty string.
QString MissingBlocksText(int firstMissing)
{
    QStringList parts;
    const int noiseFirst = LoadChannelCount;
    const int ratiosBlock = 2 * LoadChannelCount;
    if (firstMissing < noiseFirst)
        parts << ChannelBlocksText(QStringLiteral("the cross-load map"), QStringLiteral("the cross-load maps"),
                                   firstMissing + 1);
    if (firstMissing < ratiosBlock)
        parts << ChannelBlocksText(QStringLiteral("the noise map"), QStringLiteral("the noise maps"),
                                   std::max(firstMissing, noiseFirst) - noiseFirst + 1);
    if (firstMissing <= ratiosBlock)
        parts << QStringLiteral("the power factor and efficiency curves");
    if (firstMissing <= ratiosBlock + 1)
        parts << QStringLiteral("the temperature and fan curves");
    if (firstMissing <= DutBlockIndex)
        parts << QStringLiteral("the DUT description");
    if (firstMissing <= StandbyBlockIndex)
        parts << QStringLiteral("the +5Vstb run");
    // With one part the join is that part alone; with none it is empty.
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

TResultFileReadResult ReadResultFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {TResultFileRead::CannotOpen, file.errorString()};
    TResultFileReadResult result;
    result.FileSize = file.size();

    // Everything the file holds is read before anything is taken over, so that a file that
    // ends early never leaves another unit's results beside its own: each block it lacks is
    // cleared instead. A file without one complete block changes nothing.
    const std::vector<TBlock> before = StoreBlocksBeforeDut();
    std::vector<QByteArray> blocks;
    // A block cut short by the end of the file is read but not kept, so blocks holds whole blocks
    // only.
    const auto read = [&file, &blocks](qint64 size) {
        QByteArray bytes = file.read(size);
        if (bytes.size() != size)
            return false;
        blocks.push_back(std::move(bytes));
        return true;
    };
    bool whole = true;
    // After the first short block, whole stays false and the reads that follow are skipped.
    // blocks.size() is then the index of the first missing block.
    for (const TBlock& block : before)
        if (!(whole = whole && read(block.Size)))
            break;
    whole = whole && read(DutBlockSize);
    const TBlock standby = StandbyBlock();
    whole = whole && read(standby.Size);

    // A complete file gives 26, ResultFileBlockCount.
    result.FirstMissingBlock = static_cast<int>(blocks.size());
    if (!whole)
        result.Outcome = TResultFileRead::Short;
    // Outcome is Short but the store, the DUT description and the load bars are untouched.
    if (blocks.empty())
        return result;

    for (size_t i = 0; i < before.size(); ++i) {
        if (i < blocks.size())
            std::memcpy(before[i].Data, blocks[i].constData(), static_cast<size_t>(before[i].Size));
        else
            std::memset(before[i].Data, 0, static_cast<size_t>(before[i].Size));
    }
    // The DUT block is index 24, so it needs 25 whole blocks.
    if (blocks.size() > static_cast<size_t>(DutBlockIndex))
        DecodeDutBlock(blocks[DutBlockIndex], AppSettings.DutDescription);
    else
        AppSettings.DutDescription = TDutDescription{};
    // The load bars take the loaded maximum currents as their ranges at once.
    RefreshLoadControls();
    // The +5Vstb run needs all 26 blocks; below that it is zeroed.
    if (blocks.size() > static_cast<size_t>(StandbyBlockIndex))
        std::memcpy(standby.Data, blocks[StandbyBlockIndex].constData(), static_cast<size_t>(standby.Size));
    else
        std::memset(standby.Data, 0, static_cast<size_t>(standby.Size));
    return result;
}

void SaveResultFile()
{
    // Cancelling or choosing no name saves nothing. When the data file is written but the
    // companion record is not, the new data file stays and the error box is shown.
    TFileDialog& dialog = ResultSaveDialog();
    if (!ChooseSaveFile(dialog) || dialog.FileName.isEmpty())
        return;
    // The dialog keeps the extended name for its next use.
    dialog.FileName = DataFileName(dialog.FileName);
    // The companion record goes beside the data, after it: a failure of either is a failed save.
    if (WriteResultFile(dialog.FileName) && WriteCompanionRecord(CompanionPath(dialog.FileName), CurrentResultRecord()))
        ShowMessage(QStringLiteral("Data successfully saved."));
    else
        ShowMessageBox(QStringLiteral("An error occured while saving data!"), QStringLiteral("Error"),
                       TDialogIcon::Error);
}

QString LoadFailureText(const TResultFileReadResult& read)
{
    QString text = QStringLiteral("An error occured while loading data!");
    // A file that cannot be opened gets the plain text; its Reason is not added here.
    if (read.Outcome != TResultFileRead::Short)
        return text;
    // A file of 1,322,100 bytes holds 24 whole blocks, so the text reads "ends after 1,322,100 of
    // 1,323,754 bytes. Not in it, and now empty: the DUT description and the +5Vstb run."
    const QString size = GroupedNumber(static_cast<int>(std::min<qint64>(read.FileSize, ResultFileSize))) +
                         QStringLiteral(" of ") + GroupedNumber(static_cast<int>(ResultFileSize)) +
                         QStringLiteral(" bytes");
    // Zero whole blocks means ReadResultFile changed nothing, so nothing is named as cleared.
    if (read.FirstMissingBlock == 0)
        return text + QStringLiteral("\n\nThe file holds no complete block of results (") + size +
               QStringLiteral("): nothing was loaded.");
    return text + QStringLiteral("\n\nThe file ends after ") + size + QStringLiteral(". Not in it, and now empty: ") +
           MissingBlocksText(read.FirstMissingBlock) + QStringLiteral(".");
}

void LoadResultFile()
{
    TFileDialog& dialog = ResultOpenDialog();
    if (!ChooseOpenFile(dialog) || dialog.FileName.isEmpty())
        return;
    LoadResultFileFrom(dialog.FileName);
}

void LoadResultFileFrom(const QString& path)
{
    const TResultFileReadResult read = ReadResultFile(path);
    // The results in memory are now the file's: what its record does not say is unknown.
    const TCompanionReadResult record = ReadCompanionRecord(CompanionPath(path));
    // The record is taken over whatever the data file's outcome, including a file that could not
    // be opened.
    ResultRecord = record.Record;
    ResultRecordFromFile = true;
    ResultRecordRead = record.Outcome == TCompanionRead::Read;
    // At most one box: a data failure is reported instead of an unreadable record.
    if (read.Outcome != TResultFileRead::Complete)
        ShowMessageBox(LoadFailureText(read), QStringLiteral("Error"), TDialogIcon::Error);
    else if (record.Outcome == TCompanionRead::Unreadable)
        ShowMessageBox(QStringLiteral("The record %1 could not be read (%2); what it holds is unknown.")
                           .arg(QDir::toNativeSeparators(CompanionPath(path)), record.Reason),
                       QStringLiteral("Warning"), TDialogIcon::Warning);
    // Repainted after a failure too, so the graphs show any blocks that were cleared.
    RunRepaintGraphsClick();
}
