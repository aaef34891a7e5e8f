// Cutting the stand's text into frames, observed on what the cutter returns: the same text
// cut into chunks anywhere gives the same frames and leaves the same tail.

#include <QTest>

#include "TestRegistry.h"
#include "link/FrameCutter.h"

namespace {

// Feeds `chunks` one after the other, each with the tail the one before left.
TCutFrames CutInChunks(const QStringList& chunks)
{
    TCutFrames all;
    for (const QString& chunk : chunks) {
        const TCutFrames cut = CutFrames(all.Tail, chunk);
        all.Frames += cut.Frames;
        all.Tail = cut.Tail;
    }
    return all;
}

} // namespace

class FrameCutterTest : public QObject {
    Q_OBJECT

private slots:
    void CutsFrames_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("tail");
        QTest::newRow("one frame") << QStringList{"!AT;#"} << QStringList{"!AT;#"} << "";
        QTest::newRow("split in the name") << QStringList{"!A", "T;#"} << QStringList{"!AT;#"} << "";
        QTest::newRow("split before the end") << QStringList{"!VC;1;12.0", "5;2;3;4;", "#"}
                                              << QStringList{"!VC;1;12.05;2;3;4;#"} << "";
        QTest::newRow("split after the start") << QStringList{"!", "FAN;1;2;#"} << QStringList{"!FAN;1;2;#"} << "";
        QTest::newRow("many frames in one chunk") << QStringList{"!AT;#!G;1;2;#!ATE;#"}
                                                  << QStringList{"!AT;#", "!G;1;2;#", "!ATE;#"} << "";
        QTest::newRow("many frames and a tail") << QStringList{"!AT;#!ATE;#!G;1"}
                                                << QStringList{"!AT;#", "!ATE;#"} << "!G;1";
        QTest::newRow("junk in front dropped") << QStringList{"xx!AT;#"} << QStringList{"!AT;#"} << "";
        QTest::newRow("junk between frames heads the next") << QStringList{"!AT;#zz!ATE;#"}
                                                            << QStringList{"!AT;#", "zz!ATE;#"} << "";
        // A chunk's text is joined to the tail before anything is dropped in front of its first "!".
        QTest::newRow("junk left at a chunk's end dropped") << QStringList{"!AT;#zz", "!ATE;#"}
                                                            << QStringList{"!AT;#", "!ATE;#"} << "";
        QTest::newRow("a tail without end waits") << QStringList{"!GV;12"} << QStringList{} << "!GV;12";
        QTest::newRow("a tail without start waits") << QStringList{"abc"} << QStringList{} << "abc";
        QTest::newRow("a lone # waits, then is dropped") << QStringList{"#", "!AT;#"} << QStringList{"!AT;#"} << "";
        QTest::newRow("a # after a frame heads the next") << QStringList{"!AT;##!ATE;#"}
                                                          << QStringList{"!AT;#", "#!ATE;#"} << "";
        QTest::newRow("an empty chunk changes nothing") << QStringList{"!A", "", "T;#", ""} << QStringList{"!AT;#"} << "";
        QTest::newRow("only empty chunks") << QStringList{"", ""} << QStringList{} << "";
        QTest::newRow("the second start opens no new frame") << QStringList{"!A;!B;#"} << QStringList{"!A;!B;#"} << "";
    }

    void CutsFrames()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, frames);
        QFETCH(QString, tail);
        const TCutFrames cut = CutInChunks(chunks);
        QCOMPARE(cut.Frames, frames);
        QCOMPARE(cut.Tail, tail);
    }

    // However the text of a poll answer is cut into chunks, the frames come out whole and in order.
    void EveryChunkingGivesTheSameFrames()
    {
        const QString text = QStringLiteral("junk!VC;0;12.01;1.5;20;100;#!MT;25.1;26;27;28;#!FAN;900;1200;#!G;3");
        const QStringList frames{"!VC;0;12.01;1.5;20;100;#", "!MT;25.1;26;27;28;#", "!FAN;900;1200;#"};
        for (int first = 0; first <= text.size(); ++first)
            for (int second = first; second <= text.size(); ++second) {
                const TCutFrames cut =
                    CutInChunks({text.left(first), text.mid(first, second - first), text.mid(second)});
                QVERIFY2(cut.Frames == frames && cut.Tail == QLatin1String("!G;3"),
                         qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
            }
    }

    // A stand sending text without "#" must not make the tail grow without bound: the newest
    // characters stay, and the next frame after them is still cut whole.
    void TailKeptWithinItsLimit()
    {
        const QString junk = QStringLiteral("!") + QString(ReceiveBufferLimit + 100, u'x');
        TCutFrames cut = CutFrames(QString(), junk);
        QVERIFY(cut.Frames.isEmpty());
        QCOMPARE(cut.Tail.size(), ReceiveBufferLimit);
        QCOMPARE(cut.Tail, junk.right(ReceiveBufferLimit));
        cut = CutFrames(cut.Tail, QStringLiteral("#!AT;#"));
        QCOMPARE(cut.Frames, QStringList{QStringLiteral("!AT;#")});
        QVERIFY(cut.Tail.isEmpty());
    }
};

TARVIK_TEST(FrameCutterTest)
#include "FrameCutterTest.moc"
