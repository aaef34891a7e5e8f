/*
 * Creates each control as a child of its parent, names it, gives it ControlFont's font and places
 * it at a fixed geometry, so the parent owns it from then on. The helpers beside the builders work
 * through state kept on the widget itself: the "Tag" and "TextColorSet" dynamic properties,
 * palettes, and an event filter parented to its edit. TFitLabel shrinks its font only while
 * painting. TAutoSizeLabel shrinks its font and resizes itself whenever its text changes.
 * TTrackBar inverts a vertical slider's appearance and keys together.
 */
#include "ui/ControlBuilders.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVariant>
#include <algorithm>

void CentreOnScreen(QWidget* window)
{
    // A window that is on no screen yields null and stays where it is.
    if (QScreen* shown = window->screen()) {
        QRect frame = window->frameGeometry();
        // The frame, title bar and border included, is centred on the screen's available area
        // rather than on its full geometry.
        frame.moveCenter(shown->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

// Stored as a dynamic property, so any QObject can carry a tag; GraphImage::Number reads the same
// property.
void SetTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

// An untagged control, or a tag that does not convert to int, reads as 0.
int Tag(const QObject* control) { return control->property("Tag").toInt(); }

QFont ControlFont(const QWidget* parent, int pixelSize, bool bold)
{
    QFont font = parent->font();
    // A size of 0 or less keeps the parent's size; bold is always set, so false clears any bold
    // the parent's font had.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int width,
                  int height, int pixelSize, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ControlFont(parent, pixelSize, bold));
    // Width 0 runs from x to 2 px short of the parent's right edge, but never narrower than the
    // text plus 2: a 300 px parent, x = 8 and a 50 px text give max(290, 52) = 290.
    if (width <= 0)
        width = std::max(parent->width() - x - 2, QFontMetrics(label->font()).horizontalAdvance(text) + 2);
    // Height 0 is one line of the label's own, already set font plus one pixel.
    if (height <= 0)
        height = QFontMetrics(label->font()).height() + 1;
    label->setGeometry(x, y, width, height);
    return label;
}

namespace {
// `font` made smaller, step by step, until `text` takes at most `room` pixels (or the font is
// as small as it gets).
QFont FittedFont(QFont font, const QString& text, int room)
{
    // The font keeps the unit it was given in: pixelSize() reads -1 when the size was set in
    // points.
    const bool pixels = font.pixelSize() > 0;
    int size = pixels ? font.pixelSize() : font.pointSize();
    // Each step measures the text again, and the loop stops at size 4 even if the text is still
    // wider than the room; the +1 is the same slack paintEvent allows.
    while (size > 4 && QFontMetrics(font).horizontalAdvance(text) + 1 > room) {
        --size;
        if (pixels)
            font.setPixelSize(size);
        else
            font.setPointSize(size);
    }
    return font;
}
} // namespace

// Measured against contentsRect, so the frame and margins are taken off the room.
QFont TFitLabel::ShownFont() const { return FittedFont(font(), text(), contentsRect().width()); }

void TFitLabel::paintEvent(QPaintEvent* event)
{
    const QRect room = contentsRect();
    // A text that fits is left to QLabel's own painting; only a wider text is drawn by hand below,
    // as plain text in the shrunk font.
    if (QFontMetrics(font()).horizontalAdvance(text()) + 1 <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(ShownFont());
    // The pen takes the label's foreground-role colour, so a colour set through SetTextColor shows
    // in the shrunk drawing too.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, static_cast<int>(alignment()), text());
}

TFitLabel* MakeFitLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int width,
                        int height, int pixelSize, bool bold)
{
    auto* label = new TFitLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ControlFont(parent, pixelSize, bold));
    label->setGeometry(x, y, width, height);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, int x, int y, int width,
                        int height, int pixelSize)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Without a pixel size the button keeps the font it inherits; a button is never made bold.
    if (pixelSize > 0)
        button->setFont(ControlFont(parent, pixelSize, false));
    button->setGeometry(x, y, width, height);
    return button;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title, int x, int y, int width,
                     int height)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(x, y, width, height);
    return group;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& text, int x, int y, int width,
                    int maxLength)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // A length of 0 or less installs no filter, so the edit takes any length.
    if (maxLength > 0)
        SetTypingLimit(edit, maxLength);
    // Every edit is 21 px high, whatever its font.
    edit->setGeometry(x, y, width, 21);
    return edit;
}

namespace {
class TTypingLimit : public QObject {
public:
    // Parented to the edit, so the filter is deleted along with it.
    TTypingLimit(QLineEdit* edit, int limit) : QObject(edit), Limit(limit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses are checked; every other event goes on to the edit.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Room left once the selection, which the input replaces, is gone.
        const int room = Limit - (edit->text().size() - edit->selectedText().size());
        // Pasting is done here instead of by the edit, so only what fits is inserted; returning
        // true keeps the edit from pasting the whole clipboard.
        if (key->matches(QKeySequence::Paste)) {
            // A read-only edit gets the key and deals with it itself.
            if (edit->isReadOnly())
                return false;
            const QString clip = QGuiApplication::clipboard()->text();
            // An empty clipboard with a selection inserts an empty text, which deletes the
            // selection as a paste would; with neither, nothing changes. A negative room inserts
            // an empty text.
            if (!clip.isEmpty() || edit->hasSelectedText())
                edit->insert(clip.left(std::max(room, 0)));
            return true;
        }
        const QString typed = key->text();
        // Backspace and Tab carry control characters, so they pass, and an over-long text can
        // still be shortened.
        if (typed.isEmpty() || (key->modifiers() & Qt::ControlModifier) ||
            typed.front().category() == QChar::Other_Control)
            return false;  // editing keys and shortcuts type nothing
        // The key is swallowed only when its text is longer than the room: with room 0 a typed "5"
        // is dropped, with room 1 it goes through.
        return room < typed.size();
    }

private:
    int Limit;
};
} // namespace

void SetTypingLimit(QLineEdit* edit, int limit)
{
    // Calling this again on the same edit adds a second filter rather than replacing the first.
    edit->installEventFilter(new TTypingLimit(edit, limit));
}

void SetBackground(QWidget* widget, unsigned color)
{
    // Unpacks 0x00BBGGRR: 0x0080FF00 gives red 0x00, green 0xFF, blue 0x80.
    SetBackground(widget, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void SetBackground(QWidget* widget, int red, int green, int blue)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(red, green, blue));
    widget->setPalette(palette);
    // Without auto-fill a plain widget does not paint its Window colour, so the palette alone
    // would show nothing.
    widget->setAutoFillBackground(true);
}

void SetTextColor(QWidget* widget, int red, int green, int blue) { SetTextColor(widget, QColor(red, green, blue)); }

void SetTextColor(QWidget* widget, const QColor& color)
{
    // The verdict marks are set with every reading, nearly always to the colour they have:
    // setting a palette costs more than the rest of a reading's display, so a colour this
    // routine set before and the palette still holds is left alone.
    static const char* const Set = "TextColorSet";
    QPalette palette = widget->palette();
    const QVariant before = widget->property(Set);
    // The set is skipped only when all of these hold: this routine's last colour is the one asked
    // for, the widget still has a palette of its own, and all three colour groups still hold that
    // colour. A palette that other code replaced or changed since then is set again.
    if (before.isValid() && before.value<QColor>() == color && widget->testAttribute(Qt::WA_SetPalette) &&
        palette.color(QPalette::Active, QPalette::WindowText) == color &&
        palette.color(QPalette::Inactive, QPalette::WindowText) == color &&
        palette.color(QPalette::Disabled, QPalette::WindowText) == color)
        return;
    // Setting without a group changes Active, Inactive and Disabled at once, the three that the
    // check above tests.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
    // Remembered on the widget itself, so the shortcut needs no storage anywhere else.
    widget->setProperty(Set, color);
}

void TAutoSizeLabel::SetLeftLimit(int x) { LeftLimit = x; }

void TAutoSizeLabel::setText(const QString& text)
{
    // The same text keeps its size: measuring it again is the expensive part of a reading.
    if (text == this->text())
        return;
    // The right edge is read before anything changes, because a right-aligned label keeps it.
    const int right = x() + width();
    QLabel::setText(text);
    // The font on show at the first real text change becomes the base. A font set from outside
    // after that is replaced by the base, or by a shrunk base, at the next text change.
    if (!BaseFontKnown) {
        BaseFont = font();
        BaseFontKnown = true;
    }
    // An empty text measures 0, so the label collapses to zero width.
    const auto measure = [&text](const QFont& f) { return text.isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(text) + 1; };
    QFont shown = BaseFont;
    int textWidth = measure(shown);
    const bool rightAligned = alignment() & Qt::AlignRight;
    // Only a right-aligned label with a limit shrinks. Example: right edge 140 and limit 50 leave
    // 90 px, so a 104 px text steps the font down until it measures 90 or less, or reaches size 4.
    if (rightAligned && LeftLimit >= 0 && textWidth > right - LeftLimit) {
        // Too wide for its room ("-100.0%", a reading far off): a smaller font, never cut.
        const bool pixels = BaseFont.pixelSize() > 0;
        for (int size = pixels ? BaseFont.pixelSize() : BaseFont.pointSize(); size > 4 && textWidth > right - LeftLimit;) {
            --size;
            if (pixels)
                shown.setPixelSize(size);
            else
                shown.setPointSize(size);
            textWidth = measure(shown);
        }
    }
    // The font is set only when it differs, so a text that fits again returns to the base font.
    if (font() != shown)
        setFont(shown);
    if (rightAligned)
        setGeometry(right - textWidth, y(), textWidth, height());
    else
        resize(textWidth, height());
}

TAutoSizeLabel* MakeAutoSizeLabel(QWidget* parent, const QString& name, const QString& text, int x, int y,
                                  Qt::Alignment alignment, int pixelSize, bool bold)
{
    auto* label = new TAutoSizeLabel(parent);
    label->setObjectName(name);
    label->setFont(ControlFont(parent, pixelSize, bold));
    label->setAlignment(alignment | Qt::AlignVCenter);
    // It starts at width 0, so setText keeps a right edge at x. An empty text changes nothing in
    // setText, since the label's text is already empty, and the base font is then taken at the
    // first non-empty text.
    label->setGeometry(x, y, 0, QFontMetrics(label->font()).height() + 1);
    label->setText(text);
    // The left edge is where it was placed, whatever the alignment.
    label->move(x, y);
    return label;
}

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent)
{
    setInvertedAppearance(true);
    // Inverting the appearance and the controls together puts 0 at the top and makes Up move
    // toward 0.
    setInvertedControls(true);
    // The style fills the groove from position 0, which here is the top: a full groove would
    // read as full load at 0 A. The groove stays plain, as a track bar's does.
    QPalette plain = palette();
    plain.setColor(QPalette::Highlight, plain.color(QPalette::Button));
    setPalette(plain);
}

QRect TTrackBar::ThumbRect() const
{
    // The option is filled from the slider's present value, range and size, so the rectangle
    // follows them.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}
