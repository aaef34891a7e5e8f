/*
 * Writes a finished unit's four archive files under one free name in the archive folder.
 * WriteUnitArchive first claims a name by creating its .dat exclusively, then writes the .dat, the
 * companion record, the JSON judgement and the PDF, in that order. On the first failure it removes
 * what it wrote, including the claim, and returns the reason, using GuessReason when the writer
 * gave none. SafeSerial builds the first part of the name, and WriteFileAtomically writes the
 * judgement.
 */
#include "station/UnitArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include "autotests/ResultFile.h"
#include "report/JudgementJson.h"

// Trimming comes before the check, so blanks around the serial vanish while inner ones become "_":
// " AB 12/3 " gives "AB_12_3". The cut to 64 characters comes after the replacement.
QString SafeSerial(const QString& serial)
{
    QString safe;
    for (const QChar c : serial.trimmed()) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        safe += keep ? c : QLatin1Char('_');
    }
    safe.truncate(64);
    return safe.isEmpty() ? QStringLiteral("unknown") : safe;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* why)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and only commit puts the result at path, so a failed
    // write never leaves a partial file there. Each failure reports the QSaveFile error text when
    // why is given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (why)
            *why = file.errorString();
        // cancelWriting marks the write as failed, so the temporary file is discarded and path
        // keeps its old content.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

namespace {

// The reason a file could not be written when its writer gives none.
QString GuessReason(const QString& folder, qint64 needed)
{
    // The checks run in order: free space below the needed byte count, then whether the folder is
    // writable, then a generic reason. An invalid storage query skips the space check.
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < needed)
        return QStringLiteral("the disk is full");
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("the folder cannot be written");
    return QStringLiteral("it could not be written");
}

} // namespace

TArchiveWrite WriteUnitArchive(const QString& folder, const TArchiveUnit& unit)
{
    TArchiveWrite result;
    QString dir = folder;
    // The trailing "/" lets the stem be built by plain concatenation.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        result.Error = QStringLiteral("The archive folder %1 cannot be created").arg(QDir::toNativeSeparators(dir));
        return result;
    }

    // Without a valid start time, the current time names the files.
    const QDateTime start = unit.Start.isValid() ? unit.Start : QDateTime::currentDateTime();
    const QString stem = dir + SafeSerial(unit.Serial) + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QStringList endings = {QStringLiteral(".dat"), QStringLiteral(".json"), QStringLiteral(".judgement.json"),
                                 QStringLiteral(".pdf")};

    // The first name none of whose files exists, claimed by creating its .dat exclusively.
    QString base;
    // The candidates are the stem, then stem-2, stem-3 and so on up to stem-9999. A name is free
    // only when none of its four files exists. Opening the .dat with NewOnly fails if that file
    // already exists, which claims the name even against a writer acting between the look and the
    // create.
    for (int n = 1; n < 10000 && base.isEmpty(); ++n) {
        const QString candidate = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        bool free = true;
        for (const QString& e : endings)
            free = free && !QFileInfo::exists(candidate + e);
        if (!free)
            continue;
        QFile claim(candidate + endings[0]);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            base = candidate;
            break;
        }
        // The open failed but the file now exists, so another writer took the name and the next
        // number is tried. Any other failure ends the write with the open error.
        if (QFileInfo::exists(candidate + endings[0]))
            continue;  // taken between the look and the claim
        result.Error = QStringLiteral("%1 cannot be written in the archive folder: %2")
                           .arg(QDir::toNativeSeparators(candidate + endings[0]), claim.errorString());
        return result;
    }
    if (base.isEmpty()) {
        result.Error = QStringLiteral("No free name for %1 in the archive folder").arg(QDir::toNativeSeparators(stem));
        return result;
    }
    result.Base = base;

    QStringList written;
    // Removes every file this call wrote plus the claimed .dat, clears Files and returns the
    // error; Base stays set.
    const auto fail = [&](const QString& path, const QString& why) {
        for (const QString& f : written)
            QFile::remove(f);
        QFile::remove(base + endings[0]);  // the claim, when the .dat was not written yet
        result.Error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), why);
        result.Files.clear();
        return result;
    };

    const QString dat = base + endings[0];
    QString why;
    // Without WriteData, the results in memory are written by WriteResultFile, which gives no
    // reason, so a failure falls back to GuessReason.
    const bool datWritten = unit.WriteData ? unit.WriteData(dat, &why) : WriteResultFile(dat);
    if (!datWritten)
        return fail(dat, why.isEmpty() ? GuessReason(dir, ResultFileSize) : why);
    written << dat;

    const QString json = base + endings[1];
    // The byte counts passed to GuessReason here and below are used only for the comparison with
    // free space that detects a full disk.
    if (!WriteCompanionRecord(json, unit.Record, &why))
        return fail(json, why.isEmpty() ? GuessReason(dir, 4096) : why);
    written << json;

    const QString judgement = base + endings[2];
    const QByteArray judgementBytes = JudgementJson(unit.Report.Judgement);
    if (!WriteFileAtomically(judgement, judgementBytes, &why))
        return fail(judgement, why.isEmpty() ? GuessReason(dir, judgementBytes.size()) : why);
    written << judgement;

    const QString pdf = base + endings[3];
    if (!WriteReportPdf(pdf, unit.Report, &why))
        return fail(pdf, why.isEmpty() ? GuessReason(dir, 1 << 20) : why);
    written << pdf;

    // Written is set and Files filled only after all four files are written, in the order .dat,
    // .json, .judgement.json, .pdf.
    result.Written = true;
    result.Files = written;
    return result;
}
