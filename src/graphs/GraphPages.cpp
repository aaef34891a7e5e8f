/*
 * Routes repaint requests to the painter of the page and sheet on show, blanks every image, and
 * writes a graph's bitmap to a .bmp file. RepaintShownGraph reads the shown page and sub-page from
 * GraphControls and checks GraphDrawnFlags to decide whether to paint. ClearAllGraphs sizes each
 * bitmap through SizeBitmap before filling it, then empties the result store. SaveGraphImage takes
 * its file name from the window's dialog or a local one, extends it with BitmapFileName and passes
 * the bitmap to WriteBitmapFile, which turns any open or write failure into EFCreateError.
 */
#include "graphs/GraphPages.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>

#include "autotests/ResultStore.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/ProgramState.h"
#include "graphs/ColorScales.h"
#include "graphs/CurveGraphs.h"
#include "graphs/GraphCanvas.h"
#include "graphs/GraphControls.h"
#include "graphs/GraphFrame.h"
#include "graphs/GraphState.h"
#include "graphs/LoadMaps.h"

namespace {

// A file that could not be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// The bitmap save dialog: the window's, or without a window one of the graphs' own.
TFileDialog& ImageSaveDialog()
{
    // A function-local static, so it is built on first use and keeps its last file name between
    // saves when no window supplies a dialog.
    static TFileDialog own{QStringLiteral("Bitmap files (*.bmp)|*.bmp"), QString(), QString(), false};
    return GraphControls.ImageSaveDialog ? *GraphControls.ImageSaveDialog : own;
}
void WriteBitmapFile(const QImage& bitmap, const QString& path)
{
    QFile file(path);
    // Truncate makes a shorter bitmap written over an existing longer file leave no old bytes at
    // its end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    QImageWriter writer(&file, "bmp");
    // The flush result is checked as well, so bytes the file could not pass on also throw; the
    // message then carries the writer's error text.
    if (!writer.write(bitmap) || !file.flush())
        throw EFCreateError(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), writer.errorString()));
}

} // namespace

void RepaintShownGraph(bool onlyIfPainted)
{
    if (!GraphWindowPresent())
        return;
    const TGraphPage page = GraphControls.ShownPage();
    // With onlyIfPainted false every sheet counts; with it true, sheet 5 counts only once
    // GraphDrawnFlags[5] has been set.
    const auto wanted = [onlyIfPainted](int t) { return !onlyIfPainted || GraphDrawnFlags[t]; };

    if (page == TGraphPage::CrossLoad) {
        const int t = GraphControls.ShownSheet(page);
        if (t >= 1 && t <= LoadChannelCount) {
            if (wanted(t))
                PaintCrossLoadMap(t);
        } else if (t == SummaryImage) {
            // The summary sheet bypasses wanted, so it is painted even when it was never painted
            // before.
            PaintSummaryMap();  // in either mode
        }
    } else if (page == TGraphPage::Efficiency) {
        const int t = GraphControls.ShownSheet(page);
        // The Efficiency page holds two sheets; any other sheet number paints nothing.
        if (t == EfficiencyImage && wanted(t))
            PaintEfficiencyGraph();
        else if (t == FanImage && wanted(t))
            PaintFanGraph();
    } else if (page == TGraphPage::Noise) {
        const int t = GraphControls.ShownSheet(page);
        if (t >= FirstNoiseImage && t <= LastNoiseImage && wanted(t))
            PaintNoiseMap(t);
    } else if (page == TGraphPage::Standby) {
        const int t = GraphControls.ShownSheet(page);
        if (t == StandbyImage && wanted(t))
            PaintStandbyGraph();
    }
}

void ClearAllGraphs()
{
    const uint32_t background = GraphColor(BackgroundColor);
    // SizeBitmap runs first, so an image never painted also gets a bitmap of its current size to
    // fill.
    for (int n = 1; n <= GraphCount; ++n) {
        QImage& bitmap = SizeBitmap(n);
        TCanvas canvas(bitmap, GraphImageControl(n));
        canvas.SetPenColor(background);
        canvas.SetBrushColor(background);
        // The bitmap's own size: a graph painted on a grown window keeps a bitmap larger than
        // the window shown now, and all of it is cleared.
        canvas.Rectangle(0, 0, bitmap.width(), bitmap.height());
    }
    // Only the results go; GraphDrawnFlags and GraphGeometry are left as they are.
    ClearResults();
}

QString BitmapFileName(const QString& chosen)
{
    // For example "plot" becomes "plot.bmp", "a.bmp.old" stays as it is, and "plot.BMP" becomes
    // "plot.BMP.bmp" because the test is case-sensitive.
    return chosen.contains(QLatin1String(".bmp"), Qt::CaseSensitive) ? chosen : chosen + QStringLiteral(".bmp");
}

void SaveGraphImage(int imageNumber)
{
    TFileDialog& dialog = ImageSaveDialog();
    if (!ChooseSaveFile(dialog))
        return;
    // An accepted dialog with an empty name writes nothing.
    if (dialog.FileName.isEmpty())
        return;
    // The dialog keeps the extended name for its next use.
    dialog.FileName = BitmapFileName(dialog.FileName);
    const QImage& bitmap = GraphBitmap(imageNumber);
    // The bitmap is checked only after the dialog, so for a graph never painted the user still
    // picks a name but no file is opened or created.
    if (bitmap.isNull())
        return;
    WriteBitmapFile(bitmap, dialog.FileName);
}
