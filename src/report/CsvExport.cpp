/*
 * Turns the result store into CSV text, one text per result kind, and writes the non-empty texts
 * into a chosen folder. The cross-load and noise maps share GridCsv, which walks every row and
 * column and asks a per-kind callback for each rail's fields; the efficiency and standby runs walk
 * their steps directly. Every builder returns empty text when no row qualifies, and WriteCsvFiles
 * skips those kinds, so an export writes and names only the kinds that hold data.
 */
#include "report/CsvExport.h"

#include <QDir>
#include <QSaveFile>
#include <charconv>
#include <algorithm>
#include <cmath>

#include "core/Conversions.h"
#include "core/Dialogs.h"
#include "core/Errors.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// std::to_chars with no precision writes the shortest digits that read back as the same float and
// ignores the locale, so 3.3f gives "3.3" rather than a long binary expansion; NaN and infinity
// give an empty field.
QString Number(float x)
{
    if (!std::isfinite(x))
        return QString();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

// The rail's name as a header: without its sign, so no spreadsheet takes it for a formula.
QString RailHeader(int channel)
{
    QString name = LoadChannelNames[channel];
    // Every leading sign is stripped, so "+3.3V" becomes "3.3V"; a name made only of these
    // characters becomes empty.
    while (!name.isEmpty() && (name[0] == u'+' || name[0] == u'-' || name[0] == u'=' || name[0] == u'@'))
        name.remove(0, 1);
    return name;
}

QString Deviation(float v, float nominal)
{
    // A zero voltage means no reading, so it gets no deviation. Example: 12.3 V against a nominal
    // 12 V gives (12.3 - 12) / 12 * 100, about 2.5.
    if (!std::isfinite(v) || v == 0)
        return QString();
    return FormatFixed((static_cast<double>(v) - nominal) / nominal * 100, 15, 3);
}

// Every line ends in CR LF, the last one included.
QString CsvLine(const QStringList& fields) { return fields.join(u',') + LineEnd; }

// A load map as rows of (row, column, then the fields of every rail); `cell` adds the fields of
// rail k at a point and says whether that rail was measured there. A point measured on no rail
// has no row; a map without any row gives no text at all.
template <typename Cell>
QString GridCsv(const QStringList& units, Cell&& cell)
{
    QString rows;
    for (int r = 1; r <= GridRows; ++r)
        for (int c = 1; c <= GridColumns; ++c) {
            // `sent` becomes true when any rail has data at the point; the callback is called
            // before `|| sent`, so the fields of every rail are still added after an earlier rail
            // returned true.
            bool sent = false;
            // Each row begins with the 1-based row and column numbers.
            QStringList fields{QString::number(r), QString::number(c)};
            for (int k = 1; k <= LoadChannelCount; ++k)
                sent = cell(k, r, c, fields) || sent;
            if (sent)
                rows += CsvLine(fields);
        }
    // No rows means no header either, so the caller gets empty text and writes no file.
    if (rows.isEmpty())
        return rows;
    QStringList header{QStringLiteral("row"), QStringLiteral("column")};
    // For each rail in turn one column per unit, in the same order as the callback appends its
    // fields, e.g. "3.3V V", "3.3V A", "3.3V deviation %".
    for (int k = 1; k <= LoadChannelCount; ++k)
        for (const QString& unit : units)
            header << RailHeader(k) + unit;
    return CsvLine(header) + rows;
}

} // namespace

const char* const CsvFileNames[4] = {"crossload.csv", "noise.csv", "efficiency.csv", "standby.csv"};

QByteArray CsvBytes(const QString& text) { return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(); }

QString CrossLoadCsv(const TResultStore& store)
{
    return GridCsv({QStringLiteral(" V"), QStringLiteral(" A"), QStringLiteral(" deviation %")},
                   [&](int k, int r, int c, QStringList& fields) {
                       const CrossLoadPoint& p = store.CrossLoadGrid[k][r][c];
                       // A rail with no reading at a point the stand sent is empty, not 0 V.
                       const bool read = p.voltage != 0 || p.current != 0;
                       // Only a non-zero voltage makes the point count; a current beside a zero
                       // voltage is written, but does not make a row on its own.
                       fields << (p.voltage != 0 ? Number(p.voltage) : QString()) << (read ? Number(p.current) : QString())
                              << Deviation(p.voltage, NominalVoltage[k]);
                       return p.voltage != 0;
                   });
}

QString NoiseCsv(const TResultStore& store)
{
    return GridCsv({QStringLiteral(" mV")}, [&](int k, int r, int c, QStringList& fields) {
        // A zero noise value is taken as not measured: an empty field that does not make a row.
        const uint16_t mv = store.NoiseGrid[k][r][c];
        fields << (mv != 0 ? QString::number(mv) : QString());
        return mv != 0;
    });
}

QString EfficiencyCsv(const TResultStore& store, std::optional<int> steps, std::optional<double> totalPower)
{
    // A missing or non-positive step count falls back to RunSteps; the loop reads no more than
    // RunSteps stored steps, even when the run had more.
    const int count = steps && *steps > 0 ? *steps : RunSteps;
    QString rows;
    for (int s = 0; s < std::min(count, RunSteps); ++s) {
        const EfficiencyPoint& ratio = store.EfficiencyRun.ratios[s];
        const ThermalPoint& thermal = store.EfficiencyRun.thermal[s];
        // A step with every value zero was not sent and gets no row.
        if (ratio.powerFactor == 0 && ratio.efficiency == 0 && thermal.temperature == 0 && thermal.fan1Speed == 0 &&
            thermal.fan2Speed == 0)
            continue;
        // Step s is (s + 1) / count of full load: with 4 steps, step 0 is 25 % and step 3 is 100
        // %; the watts are that share of the total power, e.g. 25 % of 800 W gives 200.0.
        const double load = (s + 1) * 100.0 / count;
        // Temperature and both fan speeds are written together, or all three left empty when each
        // is zero.
        const bool thermalRead = thermal.temperature != 0 || thermal.fan1Speed != 0 || thermal.fan2Speed != 0;
        // The power factor is stored in hundredths: a stored 95 is written as 0.95.
        rows += CsvLine({QString::number(s), FormatFixed(load, 15, 2),
                     totalPower ? FormatFixed(load / 100 * *totalPower, 15, 1) : QString(),
                     ratio.powerFactor != 0 ? FormatFixed(ratio.powerFactor / 100.0, 15, 2) : QString(),
                     ratio.efficiency != 0 ? QString::number(ratio.efficiency) : QString(),
                     thermalRead ? Number(thermal.temperature) : QString(),
                     thermalRead ? QString::number(thermal.fan1Speed) : QString(),
                     thermalRead ? QString::number(thermal.fan2Speed) : QString()});
    }
    if (rows.isEmpty())
        return rows;
    return CsvLine({QStringLiteral("step"), QStringLiteral("load %"), QStringLiteral("load W"),
                QStringLiteral("power factor"), QStringLiteral("efficiency %"),
                QStringLiteral("temperature °C"), QStringLiteral("fan 1 RPM"), QStringLiteral("fan 2 RPM")}) +
           rows;
}

QString StandbyCsv(const TResultStore& store)
{
    QString rows;
    for (int s = 0; s < RunSteps; ++s) {
        const StandbyPoint& p = store.StandbyRun[s];
        // A step counts when its voltage or current is non-zero; a zero voltage is an empty field,
        // but a zero current beside a voltage is written as 0.
        if (p.voltage == 0 && p.current == 0)
            continue;
        rows += CsvLine({QString::number(s), p.voltage != 0 ? Number(p.voltage) : QString(), Number(p.current)});
    }
    if (rows.isEmpty())
        return rows;
    return CsvLine({QStringLiteral("step"), QStringLiteral("voltage V"), QStringLiteral("current A")}) + rows;
}

QStringList WriteCsvFiles(const QString& folder, const TResultStore& store, const std::optional<TCompanionRecord>& record)
{
    // The efficiency step count and total power come only from the record; without one,
    // EfficiencyCsv uses its defaults and leaves the watts empty.
    const QString texts[4] = {
        CrossLoadCsv(store), NoiseCsv(store),
        EfficiencyCsv(store, record ? record->EfficiencySteps : std::nullopt, record ? record->EfficiencyTotalPower : std::nullopt),
        StandbyCsv(store)};
    QStringList written;
    for (int i = 0; i < 4; ++i) {
        const QString& text = texts[i];
        // A kind without data writes no file and leaves any older file of that name as it was.
        if (text.isEmpty())
            continue;
        const QString name = QString::fromLatin1(CsvFileNames[i]);
        const QString path = QDir(folder).filePath(name);
        // QSaveFile writes to a temporary file and replaces the target only on commit; a failure
        // throws at once, so files written before it stay and the later ones are not tried.
        QSaveFile file(path);
        const QByteArray bytes = CsvBytes(text);
        // Unbuffered, so a failed write is not left to commit's flush, whose failure is not reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
            throw Exception(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        written << name;
    }
    return written;
}

void ExportCsvClick()
{
    QString folder;
    if (!ChooseFolder(folder))
        return;
    // Results read from a file bring their record only when one was read with them; results
    // measured in this session always use the current ResultRecord.
    const std::optional<TCompanionRecord> record =
        ResultRecordFromFile ? (ResultRecordRead ? std::optional<TCompanionRecord>(ResultRecord) : std::nullopt)
                             : std::optional<TCompanionRecord>(ResultRecord);
    const QStringList written = WriteCsvFiles(folder, ResultStore, record);
    // An empty list means no kind held data and no file was written.
    if (written.isEmpty())
        ShowMessage(QStringLiteral("There are no results to export."));
    else
        ShowMessage(QStringLiteral("Exported to %1: %2").arg(QDir::toNativeSeparators(folder), written.join(QStringLiteral(", "))));
}
