#pragma once
// The graph pages of the main window: which painter serves the page and sub-page on show,
// "Clear graphs", and the export of a graph as a Windows bitmap file. The window's handlers of
// these pages are the window's own (src/ui); the page on show comes through GraphControls.

#include <QString>

// Paints the graph of the shown sub-page of the shown main page. With onlyIfPainted only a
// graph painted before is painted again; the +12V summary map is painted in either case.
// Without a window nothing is on show and nothing is painted.
void RepaintShownGraph(bool onlyIfPainted);

// Blanks all 26 images in the background colour (each whole bitmap, at the image's current
// size) and clears the result store. The painted flags and the geometry stay, so readouts and
// repaints keep working.
void ClearAllGraphs();

// Asks for a file name (the bitmap save dialog) and writes the bitmap of image n there as a
// Windows bitmap. ".bmp" is appended unless the name contains it; an image that has no bitmap
// yet writes nothing. A file that cannot be written throws.
void SaveGraphImage(int imageNumber);

// The name a chosen file name is saved under: unchanged when it contains ".bmp" anywhere
// (case-sensitive), otherwise with ".bmp" appended.
QString BitmapFileName(const QString& chosen);
