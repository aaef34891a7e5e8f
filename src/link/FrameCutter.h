#pragma once
// Cutting the stand's text into frames, and nothing else: no logging, no memo, no dispatch.
// The receive path (ProcessReceivedText) hands it each chunk with what waited from the chunks
// before, dispatches the frames it returns in order and keeps the tail for the next chunk.

#include <QString>
#include <QStringList>

// The longest text kept as the tail while no complete frame arrives: a stand sending garbage
// must not make the waiting text grow without bound.
constexpr int ReceiveBufferLimit = 65535;

struct TCutFrames {
    QStringList Frames;  // the complete frames, in the order they came
    QString Tail;        // the text that waits for the next chunk (at most ReceiveBufferLimit)
};

// Joins `received` to `waiting` and cuts every complete frame off the front. Whatever comes
// before the first "!" of the joined text is dropped (so is junk left waiting by the chunk
// before); a frame then runs up to the next "#" after its first
// character, so text between two frames travels at the head of the second (the parser skips
// it) and a "#" right after a frame is the head of the next one. What has no "!" or no "#"
// after it is the tail; a tail longer than ReceiveBufferLimit keeps its last characters.
TCutFrames CutFrames(const QString& waiting, const QString& received);
