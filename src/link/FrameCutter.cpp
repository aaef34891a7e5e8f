#include "link/FrameCutter.h"

TCutFrames CutFrames(const QString& waiting, const QString& received)
{
    TCutFrames cut;
    QString s = waiting.isEmpty() ? received : waiting + received;
    const qsizetype first = s.indexOf(u'!');
    if (first > 0)
        s.remove(0, first);

    while (!s.isEmpty()) {
        const bool hasStart = s.contains(u'!');
        const qsizetype end = s.indexOf(u'#', 1);
        if (!hasStart || end < 0) {
            // A frame is a few hundred characters, so a longer tail without "#" is junk.
            cut.Tail = s.size() > ReceiveBufferLimit ? s.right(ReceiveBufferLimit) : s;
            break;
        }
        cut.Frames.append(s.left(end + 1));
        s.remove(0, end + 1);
    }
    return cut;
}
