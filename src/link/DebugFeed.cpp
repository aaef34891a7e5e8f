#include "link/DebugFeed.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "link/LinkControls.h"

namespace {
QString Waiting;          // the waiting lines, joined by '\n' as the memo's blocks would be
int WaitingLines = 0;
QElapsedTimer SinceFlush;

// Where the memo's text must start so it keeps at most DebugMemoLineLimit lines and
// DebugMemoCharLimit characters: always at the start of a line, never beyond the last one.
int FirstKeptPosition(const QTextDocument& document)
{
    int first = 0;
    const int excessLines = document.blockCount() - DebugMemoLineLimit;
    if (excessLines > 0)
        first = document.findBlockByNumber(excessLines).position();
    // characterCount() counts the document's closing separator as well.
    const int excessChars = document.characterCount() - 1 - DebugMemoCharLimit;
    if (excessChars > first) {
        QTextBlock block = document.findBlock(excessChars);
        if (block.position() < excessChars && block.next().isValid())
            block = block.next();
        first = std::max(first, block.position());
    }
    return first;
}

} // namespace

// Takes out the oldest lines beyond the memo's bounds in one edit. The selection is made by
// position: moving a cursor block by block would lay out every line on the way.
void TrimDebugDocument(QTextDocument& document)
{
    const int first = FirstKeptPosition(document);
    if (first <= 0)
        return;
    QTextCursor cursor(&document);
    cursor.setPosition(first, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void AppendDebugLine(const QString& line)
{
    if (WaitingLines > 0)
        Waiting += u'\n';
    Waiting += line;
    ++WaitingLines;
    if (!SinceFlush.isValid())
        SinceFlush.start();
    // The memo keeps no more than its limits anyway; beyond them waiting only costs memory.
    if (WaitingLines >= DebugMemoLineLimit || Waiting.size() >= DebugMemoCharLimit ||
        SinceFlush.elapsed() >= FeedIntervalMs)
        FlushDebugLines();
}

void FlushDebugLines()
{
    SinceFlush.start();
    if (WaitingLines == 0)
        return;
    // Taken first: the memo may run the event loop, and text arriving then queues anew.
    const QString text = std::exchange(Waiting, QString());
    WaitingLines = 0;
    if (LinkControls.AppendToMemo)
        LinkControls.AppendToMemo(text);
}

void ClearDebugMemo()
{
    Waiting.clear();
    WaitingLines = 0;
    if (LinkControls.ClearMemo)
        LinkControls.ClearMemo();
}

int WaitingDebugLines() { return WaitingLines; }

int WaitingDebugChars() { return int(Waiting.size()); }
