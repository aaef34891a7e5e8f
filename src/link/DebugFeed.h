#pragma once
// The debug memo's feed: every line of traffic the link shows on the "Debug" page goes through
// here. Laying out the memo one appended line at a time costs far more than the rest of the
// receive path, so lines wait here and reach the memo together: at the end of each received
// chunk, before any dialog opens, and at least every FeedIntervalMs while a long chunk is being
// dispatched (so a memo on show keeps moving). The memo receives every line, in order.

#include <QString>

class QTextDocument;

// The memo keeps this many of the most recent lines (the log file keeps them all): a whole
// cross-load run's traffic, so an operator can still read back through a run, while a program
// left connected for a shift does not fill the memory.
constexpr int DebugMemoLineLimit = 50000;

// ... and no more than this many characters: one received chunk is one line and can be as long
// as the port's read buffer (4 MiB), so a line count alone does not bound the memory. The newest
// line is always kept whole, so the memo holds at most this plus one chunk.
constexpr int DebugMemoCharLimit = 4 * 1024 * 1024;

// The longest a line waits for the memo while text keeps arriving.
constexpr int FeedIntervalMs = 100;

// Queues one line for the memo.
void AppendDebugLine(const QString& line);

// Hands every waiting line to the memo at once.
void FlushDebugLines();

// Takes the oldest lines out of the memo's document beyond DebugMemoLineLimit lines and
// DebugMemoCharLimit characters (the newest line is kept whole). The memo's AppendToMemo hook
// (link/LinkControls.h) runs it after each batch.
void TrimDebugDocument(QTextDocument& document);

// Empties the memo, waiting lines included.
void ClearDebugMemo();

// How many lines wait for the memo now (never as many as the memo keeps).
int WaitingDebugLines();

// How many characters wait for the memo now (never more than the memo keeps, plus one line).
int WaitingDebugChars();
