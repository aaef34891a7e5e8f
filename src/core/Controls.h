#pragma once
// The controls of a window as the folders below src/ui see them: a label or field to write and
// read, a track bar, a check box, a list's choice, a graph's image. The folders write through
// these small interfaces and src/ui gives them the window's widgets behind them
// (ui/ControlHandles.h), so that no folder but src/ui builds against a widget and a program
// without a window (tarvik-run, tarvik-report) links no widget library. A record whose entry
// is null has no control there: the writer skips it.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The status colours of the whole program: green for good states ("Connected", "PASS",
// "Status: ON"), red for "FAIL" and error identifiers, black for neutral ones.
inline const QColor GoodColor(0, 128, 0);
inline const QColor BadColor(255, 0, 0);
inline const QColor NeutralColor(0, 0, 0);

// A label, a one-line field or a button.
class TTextControl {
public:
    virtual ~TTextControl() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    // The colour the text is drawn in.
    virtual QColor TextColor() const = 0;
    virtual void SetTextColor(const QColor& color) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// A track bar. Writing its position or range never runs the bar's own handlers: the writer
// calls whatever should follow.
class TBarControl {
public:
    virtual ~TBarControl() = default;
    virtual int Value() const = 0;
    virtual void SetValue(int value) = 0;  // clamped to the range, as the bar does
    virtual void SetRange(int minimum, int maximum) = 0;
};

// A check box.
class TCheckControl {
public:
    virtual ~TCheckControl() = default;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

// A list: the entry chosen, -1 for none.
class TChoiceControl {
public:
    virtual ~TChoiceControl() = default;
    virtual int CurrentIndex() const = 0;
};

// The image of a graph on the window: the bitmap it shows, its place on its page, and its
// number (the graph it shows, 0 untagged).
class TImageControl {
public:
    virtual ~TImageControl() = default;
    virtual QImage& Bitmap() = 0;
    virtual QSize Size() const = 0;
    virtual void SetGeometry(int x, int y, int width, int height) = 0;
    virtual int Number() const = 0;
    // Shows the bitmap anew at the next repaint.
    virtual void Update() = 0;
};
