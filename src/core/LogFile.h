#pragma once
// The traffic log: one plain-text file per run in the "log" folder beside the program, with a
// line for every received chunk and every dispatched frame, written while WriteLog is on.
// A run's log goes on in a new part once its file reaches LogPartBytes ("... (2).txt", "(3)",
// ...), and the folder keeps the newest LogFolderBytes of the program's log files: the oldest
// are deleted when a part or a run's log begins, to make room for a whole part. At the default poll a shift writes about
// 380 MB, so the folder holds the last two to three shifts.

#include <QString>
#include <QtGlobal>

constexpr qint64 DefaultLogPartBytes = 64ll * 1024 * 1024;
constexpr qint64 DefaultLogFolderBytes = 1024ll * 1024 * 1024;
inline qint64 LogPartBytes = DefaultLogPartBytes;
inline qint64 LogFolderBytes = DefaultLogFolderBytes;

// True once this run's log file has been created; it stays true until the program ends.
extern bool LogOpen;

// Creates the log folder and this run's file, named after the current local date and time
// ("2011-03-07 09-05-02.txt"), unless it is open already. A failure shows "Error initializing
// log file!" and leaves LogOpen false, so the next try makes a new attempt. A file of the same
// name (a second run started in the same second) is appended to, never replaced.
void OpenLog();

// Appends "<date time>: <text>" with CR LF while WriteLog is on. Never fails towards the caller:
// the first write that fails (a full disk) is reported in a message box with the system's
// reason and ends logging for the rest of the run.
void WriteLogLine(const QString& text);

// Closes the file if it is open.
void CloseLog();

// The log's line stamp for a moment: the regional short date, a space and the 24-hour time;
// the time is left out at exactly midnight.
QString LogTimeStamp(const class QDateTime& moment);

// Closes the file and forgets it, as at program start; the size bounds return to their defaults.
void ResetLogState();
