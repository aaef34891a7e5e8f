/*
 * Tests the about dialog and the JPEG decoder that supplies its logo, with a fresh program fixture
 * made in init and finished in cleanup. In init, the dialog's URL-opening hook is replaced by a
 * recorder that collects URLs in Opened instead of launching anything. cleanup puts back the hook
 * that initTestCase saved. The decoder is fed three kinds of input: pictures encoded here by
 * libjpeg itself, the bundled logo resource, and copies of the logo that are cut short or patched
 * in the header. For every broken input a null image is expected.
 */
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <optional>

#include <jpeglib.h>

#include "ProgramFixture.h"
#include "TestRegistry.h"
#include "core/AppPaths.h"
#include "core/ProgramState.h"
#include "ui/AboutForm.h"
#include "core/Fonts.h"
#include "ui/JpegImage.h"

namespace {

// A JPEG made by libjpeg's own encoder, so the decoder is checked against a picture whose
// content the test knows.
QByteArray EncodeJpeg(const QImage& picture, bool gray)
{
    // Converting first packs each row as one byte per gray sample or three per RGB pixel, which
    // matches input_components below, so libjpeg can read each scanline straight from the QImage's
    // memory.
    const QImage source = picture.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With jpeg_mem_dest, libjpeg allocates buffer itself and sets size once compression finishes.
    // That is why the bytes are copied out before std::free releases the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults chooses its settings from in_color_space, so the colour space must be set
    // before this call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is non-const even though compression only reads the row, hence the
        // const_cast on Qt's read-only scanline.
        JSAMPROW row = const_cast<uchar*>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // size holds the final length only after jpeg_finish_compress, so the copy has to come after
    // it and before the compressor is destroyed.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), int(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

QByteArray LogoBytes()
{
    // A missing resource gives an empty array. LogoIsTheDecodedPicture rejects that case, and the
    // broken-data rows are all built from these bytes.
    QFile file(QStringLiteral(":/ui/logo.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    // Alpha is ignored and each of red, green and blue may differ by at most tolerance. For
    // example, (200,30,40) against (204,27,40) with tolerance 6 passes, but (200,30,40) against
    // (207,30,40) fails.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class AboutFormTest : public QObject {
    Q_OBJECT
    std::optional<TProgramFixture> Fixture;
    // The URLs the replaced OpenUrl hook received during the current test, cleared in init.
    QList<QUrl> Opened;
    // The hook as it was before any test. cleanup restores it so the recorder lambda, which
    // captures this, never outlives the test object.
    std::function<void(const QUrl&)> RealOpenUrl;

private slots:
    void initTestCase()
    {
        RegisterTahoma();
        RegisterTahoma();
        RealOpenUrl = TAboutForm::OpenUrl;
    }
    void init()
    {
        // Each test gets a new fixture; emplace destroys the one left from the previous test
        // before building another.
        Fixture.emplace();
        Opened.clear();
        TAboutForm::OpenUrl = [this](const QUrl& url) { Opened << url; };
    }
    void cleanup()
    {
        // The hook is restored before the fixture is finished, so nothing done during teardown
        // reaches the recorder.
        TAboutForm::OpenUrl = RealOpenUrl;
        TARVIK_FINISH_FIXTURE(Fixture);
    }

    void ShowsVersionAndMakerAgainAfterOK_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("release build") << "1.2.0.15";
        QTest::newRow("no version information") << "0.0.0.0";
    }
    void ShowsVersionAndMakerAgainAfterOK()
    {
        QFETCH(QString, version);
        // VersionString must be set before the dialog is built, because the test shows the form
        // reads it only at that point.
        VersionString = version;
        // The maker line's year range ends at the current year, so the expected text is built from
        // today's date rather than fixed.
        const QString maker = "(c) Tarvik Test Systems, 2010-" + QString::number(QDate::currentDate().year());
        TAboutForm form;
        QCOMPARE(form.windowTitle(), QString("About"));
        // Two rounds show the same dialog again after OK has hidden it, and the texts must be
        // exactly those of the first showing.
        for (int round = 0; round < 2; ++round) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.Label1->text(), QString("Tarvik"));
            QCOMPARE(form.VersionLabel->text(), "Version: " + version);
            QCOMPARE(form.MakerLabel->text(), maker);
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // The dialog is made once per run: a later version text does not reach it.
            VersionString = "9.9.9.9";
        }
        // Neither OK nor showing the dialog opens the web site.
        QVERIFY(Opened.isEmpty());
    }

    void HasNoCloseBox()
    {
        TAboutForm form;
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
    }

    void TextsInTahomaFitTheDialog()
    {
        if (!QFile::exists("/usr/share/wine/fonts/tahoma.ttf") || !QFile::exists("/usr/share/wine/fonts/tahomabd.ttf"))
            QSKIP("Wine's Tahoma is not installed: the widths differ in the substitute font");
        // Each of the four fields at 65535, the largest 16-bit value, gives the longest version
        // text, so the fit check covers the worst case.
        VersionString = "65535.65535.65535.65535";
        TAboutForm form;
        QCOMPARE(form.font().pointSize(), 8);
        QCOMPARE(QFontInfo(form.MakerLabel->font()).family(), QString("Tahoma"));
        QCOMPARE(QFontInfo(form.Label2->font()).styleName(), QString("Bold"));
        // Nothing is cut off by the dialog's edge, and the link does not run into the maker line.
        for (QWidget* control : form.Panel1->findChildren<QWidget*>())
            QVERIFY2(form.Panel1->rect().contains(control->geometry()), qPrintable(control->objectName()));
        // The maker label must end strictly left of where the link begins.
        QVERIFY(form.MakerLabel->geometry().right() < form.Label2->geometry().left());
    }

    void ControlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");  // a zero size means the control sizes itself
        // Labels size themselves, so a zero size here means only their top-left corner is
        // compared.
        QTest::newRow("Label1") << "Label1" << QRect(8, 8, 0, 0);
        QTest::newRow("VersionLabel") << "VersionLabel" << QRect(8, 24, 0, 0);
        QTest::newRow("MakerLabel") << "MakerLabel" << QRect(8, 40, 0, 0);
        QTest::newRow("Label2") << "Label2" << QRect(200, 40, 0, 0);
        QTest::newRow("Image2") << "Image2" << QRect(8, 56, 292, 60);
        QTest::newRow("bOK") << "bOK" << QRect(109, 120, 81, 25);
        QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 300, 148);
    }
    void ControlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        VersionString = "1.2.0.15";
        TAboutForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The panel keeps its 300 x 148; the strip naming the file folders sits beneath it.
        QCOMPARE(form.size(), QSize(300, 148 + form.FilesPanel->height()));
        QCOMPARE(form.FilesPanel->geometry().topLeft(), QPoint(0, 148));
        // Equal minimum and maximum sizes make the dialog non-resizable.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QWidget* control = form.findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->pos(), place.topLeft());
        // QSize(0,0).isEmpty() is true, so the size is compared only for rows that give one:
        // Image2, bOK and Panel1.
        if (!place.size().isEmpty())
            QCOMPARE(control->size(), place.size());
        const QPoint centre = form.screen()->availableGeometry().center();
        // The frame centre may sit at most two pixels (Manhattan distance) from the centre of the
        // screen's available area, which allows for rounding.
        QVERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 2);
    }

    void TheFileFoldersAreNamedBeneathThePanel()
    {
        TAboutForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Beside the program (the fixture's folder): one line naming it; the whole text as the
        // tooltip, the line itself shortened in the middle where it would not fit.
        QCOMPARE(form.FilesLabel->toolTip(),
                 "Settings, logs and data beside the program: " + Fixture->Dir());
        // The label text's first line is the caption alone; the path follows on the second line.
        QCOMPARE(form.FilesLabel->text().section('\n', 0, 0), QString("Settings, logs and data beside the program:"));
        // The second line is indented by two spaces and starts at the root "/", so even when
        // shortened the path keeps its beginning.
        QVERIFY2(form.FilesLabel->text().section('\n', 1).startsWith("  /"), qPrintable(form.FilesLabel->text()));
        // The label ends inside the 300-pixel-wide dialog, so a long folder name is shortened
        // rather than widening the form.
        QVERIFY(form.FilesLabel->geometry().right() < 300);
        QVERIFY(form.FilesPanel->isVisible() && form.FilesLabel->height() > 0);
        // The files strip reaches the dialog's bottom edge; geometry().bottom() is height()-1 for
        // a widget flush with it.
        QCOMPARE(form.FilesPanel->geometry().bottom(), form.height() - 1);
    }

    void LinkLooksLikeALink()
    {
        TAboutForm form;
        QCOMPARE(form.Label2->text(), QString("tarvik.example"));
        QVERIFY(form.Label2->font().bold());
        QVERIFY(form.Label2->font().underline());
        // Pure blue text, bold and underlined, with a pointing hand over both the link and the
        // logo.
        QCOMPARE(form.Label2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(form.Label2->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(form.Image2->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(form.Panel1->palette().color(QPalette::Window), QColor(Qt::white));
    }

    void ClickOpensTheWebSite_data()
    {
        QTest::addColumn<QString>("name");
        // The link and the logo must open the same address.
        QTest::newRow("link") << "Label2";
        QTest::newRow("logo") << "Image2";
    }
    void ClickOpensTheWebSite()
    {
        QFETCH(QString, name);
        TAboutForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QWidget*>(name), Qt::LeftButton);
        // Exactly one URL is opened for one left click.
        QCOMPARE(Opened, QList<QUrl>{QUrl("https://tarvik.example")});
        // A right click is no click, and the dialog stays open.
        QTest::mouseClick(form.findChild<QWidget*>(name), Qt::RightButton);
        QCOMPARE(Opened.size(), 1);
        QVERIFY(form.isVisible());
    }

    void LogoIsTheDecodedPicture()
    {
        TAboutForm form;
        const QByteArray bytes = LogoBytes();
        QVERIFY(!bytes.isEmpty());
        // The resource must stay below 20 KiB.
        QVERIFY(bytes.size() < 20 * 1024);
        const QImage logo = DecodeJpeg(bytes);
        QCOMPARE(logo.size(), QSize(292, 60));
        QCOMPARE(logo.format(), QImage::Format_RGB888);
        // The pixmap is converted back to RGB888 so that QCOMPARE compares like formats, pixel for
        // pixel.
        const QImage shown = form.Image2->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
        QCOMPARE(shown, logo);
        // Dark blue on white: the corner is white, the middle of the glyph is not.
        QVERIFY(Near(logo.pixel(0, 0), qRgb(255, 255, 255), 8));
        // Pixel (30,14) must be bluer than it is red by more than 40.
        QVERIFY(qBlue(logo.pixel(30, 14)) > qRed(logo.pixel(30, 14)) + 40);
    }

    void DecodesWhatLibjpegEncoded_data()
    {
        QTest::addColumn<bool>("gray");
        QTest::newRow("colour") << false;
        QTest::newRow("grayscale") << true;
    }
    void DecodesWhatLibjpegEncoded()
    {
        QFETCH(bool, gray);
        // Four flat quarters; block edges fall on 16-pixel boundaries, so the colours survive.
        QImage picture(64, 32, QImage::Format_RGB888);
        // A pixel's colour index is (x/32)+2*(y/16). For example, (40,4) gives 1 (green), (8,28)
        // gives 2 (blue) and (56,28) gives 3 (near white).
        const QRgb colours[4] = {qRgb(200, 30, 40), qRgb(20, 160, 60), qRgb(30, 50, 210), qRgb(240, 240, 240)};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, colours[(x / 32) + 2 * (y / 16)]);
        // The decoder always returns RGB888, so for grayscale the expected picture is the gray
        // version expanded back to RGB.
        const QImage expected = gray ? picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB888) : picture;

        const QImage decoded = DecodeJpeg(EncodeJpeg(picture, gray));
        QCOMPARE(decoded.size(), QSize(64, 32));
        QCOMPARE(decoded.format(), QImage::Format_RGB888);
        // One sample per quarter, placed away from the quarter borders where JPEG blocks could
        // blend colours.
        for (const QPoint at : {QPoint(8, 4), QPoint(40, 4), QPoint(8, 28), QPoint(56, 28)}) {
            const QRgb got = decoded.pixel(at), want = expected.pixel(at);
            // On failure the message shows both pixels as eight-digit hex ARGB values.
            QVERIFY2(Near(got, want, 6), qPrintable(QString("at %1,%2: %3 instead of %4")
                                                         .arg(at.x()).arg(at.y())
                                                         .arg(got, 8, 16).arg(want, 8, 16)));
        }
    }

    void BrokenDataGivesNoPicture_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Truncated and patched rows start from the real logo, so each row has one defect in
        // otherwise valid data.
        const QByteArray logo = LogoBytes();
        QTest::newRow("empty") << QByteArray();
        // The explicit length 36 keeps the embedded NUL bytes that a C-string constructor would
        // stop at.
        QTest::newRow("not a JPEG") << QByteArray("BM6\0\0\0 this is a bitmap, not a JPEG", 36);
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("header only") << logo.left(300);
        QTest::newRow("cut in half") << logo.left(logo.size() / 2);
        QTest::newRow("end marker missing") << logo.left(logo.size() - 2);
        QByteArray badHeader = logo;
        badHeader.replace(badHeader.indexOf("\xFF\xC0"), 2, "\xFF\xCF");  // an arithmetic-coded lossless frame
        QTest::newRow("unsupported frame type") << badHeader;
        QByteArray zeroWidth = logo;
        const qsizetype frame = zeroWidth.indexOf("\xFF\xC0");
        zeroWidth[frame + 7] = 0;  // the frame's width, two bytes
        zeroWidth[frame + 8] = 0;
        QTest::newRow("zero width") << zeroWidth;
    }
    void BrokenDataGivesNoPicture()
    {
        QFETCH(QByteArray, data);
        // A null QImage is how the decoder reports data it cannot decode.
        QVERIFY(DecodeJpeg(data).isNull());
    }
};

TARVIK_TEST(AboutFormTest)
#include "AboutFormTest.moc"
