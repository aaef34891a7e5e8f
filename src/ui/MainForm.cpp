/*
 * Builds the main window's controls and keeps its geometry. The constructor makes the client area
 * that holds the page control PC and the right-hand panel, has each builder fill them, sizes and
 * places the window, then runs start-up and connects the handlers. Resize events of the central
 * widget reach eventFilter, which lays PC and the panel out again, so ResizeWindow only has to set
 * the outer size. KeepOnScreen then pulls a window that has grown back onto its screen. The same
 * eventFilter also serves the number fields' digit filter through TRCEditKeyPress.
 */
#include "ui/MainForm.h"
#include "ui/StationPage.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "core/OffscreenNotices.h"
#include "core/ProgramState.h"
#include "ui/ControlBuilders.h"
#include "ui/WireGraphs.h"

namespace {
// The maker's web domain heads the caption.
const QString WindowCaption = QStringLiteral("tarvik.example Tarvik ATE Control");
// PageControlWidth 918 plus RightPanelWidth 165 make ClientWidth 1083, and PageControlHeight 636
// plus StatusBarHeight 19 make ClientHeight 655.
constexpr int PageControlWidth = 918;
constexpr int PageControlHeight = 636;
constexpr int RightPanelWidth = 165;
constexpr int StatusBarHeight = 19;
} // namespace

TMForm::TMForm(QWidget* parent) : QMainWindow(parent)
{
    // Set before anything below runs, so code called from the constructor can already reach the
    // window through MForm.
    MForm = this;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        DropOffscreenNotices();
    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(WindowCaption);
    // With no maximize button and the fixed-size hint, and with setFixedSize in ResizeWindow, the
    // user cannot resize the window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The page control fills the client area left of the right-hand panel; both follow the
    // window when the graph pages grow it (see eventFilter).
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(ClientWidth, PageControlHeight);
    // This filter is what the resize branch of eventFilter watches.
    client->installEventFilter(this);
    setCentralWidget(client);

    PC = new QTabWidget(client);
    PC->setObjectName(QStringLiteral("PC"));
    PC->setGeometry(0, 0, PageControlWidth, PageControlHeight);
    RPanel = new QFrame(client);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    RPanel->setGeometry(PageControlWidth, 0, RightPanelWidth, PageControlHeight);

    // PC and RPanel exist before any builder runs, and the page builders add their pages to PC in
    // the order they are called here.
    BuildRightPanel();
    BuildFrontPanelPage();
    BuildManualLoadingPage();
    BuildGraphPages();
    BuildDebugPage();
    AddStationPage(*this);
    BuildStatusBarAndMenu();

    // Both timers are only created and given their periods here, 100 ms and 1000 ms; nothing in
    // this constructor starts them.
    GVTimer = new QTimer(this);
    GVTimer->setObjectName(QStringLiteral("GVTimer"));
    GVTimer->setInterval(100);
    PSUOnTimer = new QTimer(this);
    PSUOnTimer->setObjectName(QStringLiteral("PSUOnTimer"));
    PSUOnTimer->setInterval(1000);

    // The filters use the description|pattern form, and only the data save dialog asks before it
    // overwrites a file.
    OD.Filter = QStringLiteral("Data files (*.dat)|*.dat");
    SD.Filter = QStringLiteral("Data files (*.dat)|*.dat");
    SD.OverwritePrompt = true;
    ISD.Filter = QStringLiteral("Bitmap files (*.bmp)|*.bmp");

    // The client area below the menu bar is fixed; only the program resizes the window.
    ResizeWindow(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
    // The window's first place on screen; KeepOnScreen moves it only later, when the window grows.
    move(297, 170);

    WireGraphs(*this);
    // Start-up and the handlers live with the modules they call (MainFormHandlers.cpp).
    FormCreate();
    // Connected after creation: selecting the first pages above is not a user's change.
    ConnectHandlers();
}

TMForm::~TMForm()
{
    FormDestroy();
    // Cleared only when it still points here, so destroying another TMForm leaves the global
    // pointer alone.
    if (MForm == this)
        MForm = nullptr;
}

void TMForm::InstallDigitFilter(QLineEdit* edit) { edit->installEventFilter(this); }

void TMForm::ResizeWindow(int width, int height)
{
    const QSize before = size();
    // Each side is clamped to the range 1 through MaxWindowSize, so a request of 0 or 9000 gives 1
    // or 5000.
    setFixedSize(std::clamp(width, 1, MaxWindowSize), std::clamp(height, 1, MaxWindowSize));
    // Lay the client area out at once, so a painter that sizes its image from the page sees
    // the new size without waiting for the event loop.
    if (QLayout* layout = this->layout())
        layout->activate();
    // Only a visible window that grew in either side is checked; shrinking never moves it.
    if (isVisible() && (width > before.width() || height > before.height()))
        KeepOnScreen();
}

QPoint KeepFrameOnScreen(const QPoint& topLeft, const QSize& frameSize, const QRect& area)
{
    int x = topLeft.x();
    int y = topLeft.y();
    // Only an overshoot at the right or bottom is corrected, never a window that is off the left
    // or top. Example: with area left 0 and width 1920, x 1000 and frame width 1200 give 2200 >
    // 1920, so x becomes max(0, 720) = 720. A frame 2500 wide gives max(0, -580) = 0.
    if (x + frameSize.width() > area.left() + area.width())
        x = std::max(area.left(), area.left() + area.width() - frameSize.width());
    if (y + frameSize.height() > area.top() + area.height())
        y = std::max(area.top(), area.top() + area.height() - frameSize.height());
    return QPoint(x, y);
}

void TMForm::KeepOnScreen()
{
    // Without a screen there is no area to keep to, so the window stays where it is.
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    // The frame size is the window's current size plus the decoration margins, measured as
    // frameGeometry minus geometry, so it follows the size that ResizeWindow has just set.
    const QSize frameSize = size() + (frame.size() - geometry().size());
    const QPoint place = KeepFrameOnScreen(frame.topLeft(), frameSize, screen->availableGeometry());
    if (place != frame.topLeft())
        move(place);
}

bool TMForm::eventFilter(QObject* watched, QEvent* event)
{
    // The client area was resized, and PC takes all of it but the right 165: a client 1283 wide
    // gives a PC 1118 wide and puts RPanel at x 1118. Returning false lets the resize still reach
    // the client area.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        const QSize client = centralWidget()->size();
        PC->setGeometry(0, 0, client.width() - RightPanelWidth, client.height());
        RPanel->setGeometry(client.width() - RightPanelWidth, 0, RightPanelWidth, client.height());
        return false;
    }
    // Every line edit this window filters gets the digit filter, and returning true swallows the
    // key.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched))
        return TRCEditKeyPress(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

bool TMForm::TRCEditKeyPress(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;  // cursor keys, Delete and the like type nothing
    // Ctrl+V pastes, Ctrl+C copies: editing commands, not typed text.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QChar typed = text.front();
    // isDigit also accepts the digits of other scripts; the check below 128 keeps only ASCII 0 to
    // 9.
    if (typed.isDigit() && typed.unicode() < 128)
        return false;
    // Backspace, and the other control characters: Tab moves on, Enter and Escape are the
    // dialog's; none of them types a character.
    if (typed.category() == QChar::Other_Control)
        return false;
    // Every other typed character is discarded, letters, space and punctuation alike: 'a' gives
    // true and '7' gives false.
    return true;
}

void TMForm::BuildRightPanel()
{
    // The groups stack down the panel 7 apart: the first, at 8 and 97 high, ends at 105, so the
    // next starts at 112. That one, 81 high, ends at 193, so the next starts at 200, and so on
    // down to 464.
    PSUGroup = MakeGroup(RPanel, QStringLiteral("PSUGroup"), QStringLiteral("PSU status / control"), 8, 8, 153, 97);
    PWRONLabel = MakeLabel(PSUGroup, QStringLiteral("PWRONLabel"), QStringLiteral("PWR_OK ON, ms:"), 8, 18);
    PWROFFLabel = MakeLabel(PSUGroup, QStringLiteral("PWROFFLabel"), QStringLiteral("PWR_OK OFF, ms:"), 8, 33);
    PSUStatusLabel = MakeLabel(PSUGroup, QStringLiteral("PSUStatusLabel"), QStringLiteral("Status: OFF"), 8, 48, 0, 0, 0, true);
    bPSUON = MakeButton(PSUGroup, QStringLiteral("bPSUON"), QStringLiteral("Turn ON"), 8, 66, 66, 23);
    bPSUOFF = MakeButton(PSUGroup, QStringLiteral("bPSUOFF"), QStringLiteral("Turn OFF"), 79, 66, 66, 23);

    StandGroup = MakeGroup(RPanel, QStringLiteral("StandGroup"), QStringLiteral("Stand status / control"), 8, 112, 153, 81);
    ConnectInfoLabel = MakeLabel(StandGroup, QStringLiteral("ConnectInfoLabel"), QStringLiteral("Disconnected"), 8, 18, 0, 0, 0, true);
    ErrorLabel = MakeLabel(StandGroup, QStringLiteral("ErrorLabel"), QStringLiteral("No errors"), 8, 33);
    SetTextColor(ErrorLabel, GoodColor);
    bConnect = MakeButton(StandGroup, QStringLiteral("bConnect"), QStringLiteral("Connect"), 8, 50, 66, 23);
    bDisconnect = MakeButton(StandGroup, QStringLiteral("bDisconnect"), QStringLiteral("Disconnect"), 79, 50, 66, 23);
    // Disabled at start because the window opens disconnected, as ConnectInfoLabel says.
    bDisconnect->setEnabled(false);

    OutputGroup = MakeGroup(RPanel, QStringLiteral("OutputGroup"), QStringLiteral("Output"), 8, 200, 153, 81);
    PSUpower1Label = MakeLabel(OutputGroup, QStringLiteral("PSUpower1Label"), QStringLiteral("Low voltage power:"), 8, 18);
    PSUpower2Label = MakeLabel(OutputGroup, QStringLiteral("PSUpower2Label"), QStringLiteral("High voltage power:"), 8, 33);
    PSUpower3Label = MakeLabel(OutputGroup, QStringLiteral("PSUpower3Label"), QStringLiteral("Total power:"), 8, 48);
    PSUpower4Label = MakeLabel(OutputGroup, QStringLiteral("PSUpower4Label"), QStringLiteral("Efficiency:"), 8, 63);

    BlockAC = MakeGroup(RPanel, QStringLiteral("BlockAC"), QStringLiteral("AC"), 8, 288, 153, 81);
    ACVLabel = MakeLabel(BlockAC, QStringLiteral("ACVLabel"), QStringLiteral("Voltage:"), 8, 18);
    ACCLabel = MakeLabel(BlockAC, QStringLiteral("ACCLabel"), QStringLiteral("Current:"), 8, 33);
    ACFLabel = MakeLabel(BlockAC, QStringLiteral("ACFLabel"), QStringLiteral("Frequency:"), 8, 48);
    ACPLabel = MakeLabel(BlockAC, QStringLiteral("ACPLabel"), QStringLiteral("Power:"), 8, 63);

    ThermalGroup = MakeGroup(RPanel, QStringLiteral("ThermalGroup"), QStringLiteral("Thermal control"), 8, 376, 153, 81);
    // TSensor is indexed 1 to 4 to match T1 to T4, and rows 15 apart put the labels at y 18, 33,
    // 48 and 63.
    for (int n = 1; n <= 4; ++n)
        TSensor[n] = MakeLabel(ThermalGroup, QStringLiteral("T%1Sensor").arg(n), QStringLiteral("T%1, °C:").arg(n),
                               8, 18 + 15 * (n - 1));

    GraphsGroup = MakeGroup(RPanel, QStringLiteral("GraphsGroup"), QStringLiteral("Graphs"), 8, 464, 153, 177);
    const auto graphButton = [this](const QString& name, const QString& text, int row) {
        // The buttons are 30 apart from y 20, so rows 0 to 4 stand at 20, 50, 80, 110 and 140.
        return MakeButton(GraphsGroup, name, text, 8, 20 + 30 * row, 137, 25);
    };
    bRandomGraph = graphButton(QStringLiteral("bRandomGraph"), QStringLiteral("Random graphs"), 0);
    bRepaintGraphs = graphButton(QStringLiteral("bRepaintGraphs"), QStringLiteral("Repaint graphs"), 1);
    bClearGraphs = graphButton(QStringLiteral("bClearGraphs"), QStringLiteral("Clear graphs"), 2);
    bKHXSave = graphButton(QStringLiteral("bKHXSave"), QStringLiteral("Save Data"), 3);
    bKHXLoad = graphButton(QStringLiteral("bKHXLoad"), QStringLiteral("Load Data"), 4);
}

void TMForm::BuildStatusBarAndMenu()
{
    Status = new QStatusBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setFixedHeight(StatusBarHeight);
    // No size grip, because the window has a fixed size.
    Status->setSizeGripEnabled(false);
    const int widths[] = {600, 100, 50};
    for (int i = 0; i <= 2; ++i) {
        auto* panel = new QLabel(Status);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        Status->addWidget(panel);
        StatusPanel[i] = panel;
    }
    setStatusBar(Status);

    MM = menuBar();
    MM->setObjectName(QStringLiteral("MM"));
    mFile = MM->addMenu(QStringLiteral("File"));
    mFile->setObjectName(QStringLiteral("mFile"));
    mSettings = mFile->addAction(QStringLiteral("Settings"));
    mSettings->setObjectName(QStringLiteral("mSettings"));
    mExportCsv = mFile->addAction(QStringLiteral("Export CSV..."));
    mExportCsv->setObjectName(QStringLiteral("mExportCsv"));
    mExportReport = mFile->addAction(QStringLiteral("Export report..."));
    mExportReport->setObjectName(QStringLiteral("mExportReport"));
    // The results database's window; MainFormHandlers opens it.
    mFile->addAction(QStringLiteral("Results..."))->setObjectName(QStringLiteral("mResults"));
    N1 = mFile->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    mExit = mFile->addAction(QStringLiteral("Exit"));
    mExit->setObjectName(QStringLiteral("mExit"));
    mHelp = MM->addMenu(QStringLiteral("Help"));
    mHelp->setObjectName(QStringLiteral("mHelp"));
    mAbout = mHelp->addAction(QStringLiteral("About"));
    mAbout->setObjectName(QStringLiteral("mAbout"));
}
