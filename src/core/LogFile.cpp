#include "core/LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "core/AppSettings.h"
#include "core/AppPaths.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"

bool LogOpen = false;

namespace {
std::unique_ptr<QFile> Log;
QString LogBaseName;  // this run's file name without ".txt"
int LogPart = 1;

QString LogFolder()
{
    QString folder = LogDir();
    folder.chop(1);  // without its trailing "/"
    return folder;
}

QString PartFileName(const QString& base, int part)
{
    return part == 1 ? base + QStringLiteral(".txt") : QStringLiteral("%1 (%2).txt").arg(base).arg(part);
}

// Deletes the oldest of the program's own log files (never another file of the folder, never
// the one being written) until a whole new part fits beside the rest within LogFolderBytes.
void PruneLogFolder()
{
    static const QRegularExpression ownName(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: \\((\\d+)\\))?\\.txt$"));
    // Oldest first: the names carry the run's start, then the part's number.
    std::map<std::pair<QString, int>, QFileInfo> files;
    qint64 total = 0;
    for (const QFileInfo& file : QDir(LogFolder()).entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch name = ownName.match(file.fileName());
        if (!name.hasMatch())
            continue;
        files[{name.captured(1), name.captured(2).isEmpty() ? 1 : name.captured(2).toInt()}] = file;
        total += file.size();
    }
    const QString current = Log ? QFileInfo(Log->fileName()).fileName() : QString();
    for (const auto& [order, file] : files) {
        if (total + LogPartBytes <= LogFolderBytes)
            break;
        if (file.fileName() != current && QFile::remove(file.filePath()))
            total -= file.size();
    }
}

// The reason the system gave for the last failed call. Qt's own text can be stale or "Unknown
// error" when a write was cut short (a full disk takes part of a line, then refuses the rest).
QString FailureReason(const QFileDevice& file, int systemError)
{
    if (systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return file.errorString();
}

// Opens a part of this run's log; says why when it cannot.
std::optional<QString> OpenPart(const QString& base, int part)
{
    auto file = std::make_unique<QFile>(LogFolder() + u'/' + PartFileName(base, part));
    errno = 0;
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return FailureReason(*file, errno);
    Log = std::move(file);
    LogBaseName = base;
    LogPart = part;
    PruneLogFolder();
    return std::nullopt;
}

void StopLogging(const QString& reason)
{
    // A full disk or a vanished folder: say so once and stop logging for the rest of the run
    // (LogOpen stays set, so no other file is started). The program carries on.
    Log->close();
    ShowMessageBox(QStringLiteral("Error writing log file! Logging has stopped (%1).").arg(reason),
                   QStringLiteral("Error"), TDialogIcon::Error);
}
} // namespace

QString LogTimeStamp(const QDateTime& moment)
{
    const QString date = QLocale::system().toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

void OpenLog()
{
    if (LogOpen)
        return;
    const QString folder = LogFolder();
    // Beside the program one level only: the program's own folder must exist. In the user's
    // folders the whole path is made, as on first start.
    const bool folderReady =
        QDir(folder).exists() || (FilesBesideProgram() ? QDir().mkdir(folder) : QDir().mkpath(folder));
    if (!folderReady ||
        OpenPart(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")), 1)) {
        ShowMessageBox(QStringLiteral("Error initializing log file!"), QStringLiteral("Error"), TDialogIcon::Error);
        return;
    }
    LogOpen = true;
}

void WriteLogLine(const QString& text)
{
    if (!AppSettings.WriteLog || !Log || !Log->isOpen())
        return;
    // Received text goes in byte for byte as it came; each line reaches the file at once, so
    // the log is complete whatever ends the program.
    const QByteArray line = (LogTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(": ") + text).toLatin1() + "\r\n";
    if (Log->size() > 0 && Log->size() + line.size() > LogPartBytes) {
        Log->close();
        if (const auto failure = OpenPart(LogBaseName, LogPart + 1)) {
            StopLogging(*failure);
            return;
        }
    }
    errno = 0;
    if (Log->write(line) == line.size() && Log->flush())
        return;
    StopLogging(FailureReason(*Log, errno));
}

void CloseLog()
{
    if (!LogOpen || !Log)
        return;
    Log->close();
}

void ResetLogState()
{
    Log.reset();
    LogOpen = false;
    LogBaseName.clear();
    LogPart = 1;
    LogPartBytes = DefaultLogPartBytes;
    LogFolderBytes = DefaultLogFolderBytes;
}
