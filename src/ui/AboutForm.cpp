/*
 * Builds the about dialog by hand at fixed pixel positions: a white panel with the name, version,
 * maker line, link and logo, and beneath it a grey list of where this run keeps its files. The
 * constructor makes the widgets and wires the click signals, then calls FormCreate, which fills
 * the run-dependent texts and grows the dialog to fit the files list. The link and the logo both
 * end in Label2Click, which hands the address to the replaceable OpenUrl hook.
 */
#include "ui/AboutForm.h"

#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "core/AppPaths.h"
#include "core/Dialogs.h"
#include "core/ProgramState.h"
#include "ui/JpegImage.h"
#include "ui/ControlBuilders.h"

// The resources live in the static core library; nothing else refers to their object file,
// so the linker keeps it only when it is named here. Must be called outside any namespace.
static void LoadUiResources()
{
    // The static local's initialiser runs on the first call only, so the resource is registered
    // once however many times the logo is loaded.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    (void)loaded;
}

namespace {
constexpr int PanelWidth = 300;
constexpr int PanelHeight = 148;
const char* const MakerText = "(c) Tarvik Test Systems, 2010-";
// The address as the link shows it, without the scheme, which would not fit the 100 pixels
// left of the dialog in bold "Tahoma". The tooltip shows the whole address.
const char* const WebAddressShown = "tarvik.example";

// Returns the label it was given, so a new label can be made, named and placed in one expression.
QLabel* PlaceLabel(QLabel* label, const char* name, int x, int y)
{
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    return label;
}
} // namespace

const QString TAboutForm::WebAddress = QStringLiteral("https://tarvik.example");

std::function<void(const QUrl&)> TAboutForm::OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

QImage AboutLogo()
{
    // The resource must be registered before the ":/ui/logo.jpg" path can be opened.
    LoadUiResources();
    QFile file(QStringLiteral(":/ui/logo.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return DecodeJpeg(file.readAll());
}

void TAboutClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pressed = true;
    QLabel::mousePressEvent(event);
}

void TAboutClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press that began on this label and a release still inside it: pressing,
    // dragging off and releasing emits nothing.
    const bool click = Pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        Pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit Clicked();
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Provisional size; FormCreate enlarges the height once the files list is measured.
    setFixedSize(PanelWidth, PanelHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, PanelWidth, PanelHeight);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    Label1 = PlaceLabel(new QLabel(QStringLiteral("Tarvik"), Panel1), "Label1", 8, 8);
    QFont bold = font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->adjustSize();

    VersionLabel = PlaceLabel(new QLabel(Panel1), "VersionLabel", 8, 24);
    MakerLabel = PlaceLabel(new QLabel(Panel1), "MakerLabel", 8, 40);

    Label2 = new TAboutClickLabel(QLatin1String(WebAddressShown), Panel1);
    PlaceLabel(Label2, "Label2", 200, 40);
    QFont link = bold;
    link.setUnderline(true);
    Label2->setFont(link);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label2->setPalette(blue);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(WebAddress);
    Label2->adjustSize();
    connect(Label2, &TAboutClickLabel::Clicked, this, &TAboutForm::Label2Click);

    Image2 = new TAboutClickLabel(Panel1);
    PlaceLabel(Image2, "Image2", 8, 56);
    const QImage logo = AboutLogo();
    Image2->setPixmap(QPixmap::fromImage(logo));
    Image2->resize(logo.size());  // the image takes the picture's size
    Image2->setCursor(Qt::PointingHandCursor);
    connect(Image2, &TAboutClickLabel::Clicked, this, &TAboutForm::Image2Click);

    bOK = new QPushButton(QStringLiteral("OK"), Panel1);
    bOK->setObjectName(QStringLiteral("bOK"));
    // The button is centred on the 300-pixel panel: (300 - 81) / 2 = 109.
    bOK->setGeometry(109, 120, 81, 25);
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &TAboutForm::bOKClick);

    // No geometry yet: it depends on the files label's height, known only in FormCreate.
    FilesPanel = new QWidget(this);
    FilesPanel->setObjectName(QStringLiteral("FilesPanel"));
    FilesPanel->setAutoFillBackground(true);
    FilesPanel->setPalette(white);
    FilesLabel = PlaceLabel(new QLabel(FilesPanel), "FilesLabel", 8, 0);
    QPalette grey = FilesLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(96, 96, 96));
    FilesLabel->setPalette(grey);

    // Must come last, since it writes into labels made above.
    FormCreate();
}

void TAboutForm::FormCreate()
{
    GuardEvent([&] {
        VersionLabel->setText(QStringLiteral("Version: ") + VersionString);
        VersionLabel->adjustSize();
        MakerLabel->setText(QLatin1String(MakerText) + QDate::currentDate().toString(QStringLiteral("yyyy")));
        MakerLabel->adjustSize();
        const QStringList lines = DescribeFileLocations(true);
        QStringList shown;
        const QFontMetrics metrics = FilesLabel->fontMetrics();
        // The panel's width less an 8-pixel margin on each side: 300 - 16 = 284.
        const int room = PanelWidth - 16;
        for (const QString& line : lines) {
            // "Settings: /a/long/path" that does not fit goes on two lines, the path shortened
            // in the middle where it still does not.
            const int split = line.indexOf(QStringLiteral(": "));
            // A line that fits comes through elidedText unchanged; one without ": " cannot be
            // split and is only shortened.
            if (metrics.horizontalAdvance(line) <= room || split < 0) {
                shown << metrics.elidedText(line, Qt::ElideMiddle, room);
                continue;
            }
            // For "Settings: /p", split is 8: left(9) keeps "Settings:" and mid(10) skips the ": "
            // to give "/p", drawn indented with 8 pixels less room.
            shown << line.left(split + 1);
            shown << QStringLiteral("  ") + metrics.elidedText(line.mid(split + 2), Qt::ElideMiddle, room - 8);
        }
        FilesLabel->setText(shown.join(u'\n'));
        // The tooltip's lines are joined without any shortening by font metrics.
        FilesLabel->setToolTip(DescribeFileLocations(false).join(u'\n'));
        FilesLabel->adjustSize();
        // The panel starts at y = 148, just under the main panel, and the label's height plus 6
        // sets its height; the dialog's fixed size then grows by the same amount.
        FilesPanel->setGeometry(0, PanelHeight, PanelWidth, FilesLabel->height() + 6);
        setFixedSize(PanelWidth, PanelHeight + FilesPanel->height());
    });
}

void TAboutForm::bOKClick()
{
    GuardEvent([&] { accept(); });
}

void TAboutForm::Label2Click()
{
    GuardEvent([&] { OpenUrl(QUrl(WebAddress)); });
}

void TAboutForm::Image2Click()
{
    // Opens the same address as the link, through the same OpenUrl hook.
    Label2Click();
}

void TAboutForm::showEvent(QShowEvent* event)
{
    // Centred on the screen, also when a parent window is given (Qt would centre on it).
    if (!event->spontaneous())
        CentreOnScreen(this);
    QDialog::showEvent(event);
}
