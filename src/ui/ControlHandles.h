#pragma once
// The window's widgets behind the small control interfaces of core/Controls.h, for the records
// the folders below write through. A handle is a child of its widget and goes with it; a
// record that outlives the window is emptied when the window goes (WireStand, WireGraphs).
// A template over the widget's class, so that a label with its own setText (TAutoSizeLabel)
// keeps it.

#include <QCheckBox>
#include <QComboBox>
#include <QObject>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidget>

#include "core/Controls.h"
#include "ui/ControlBuilders.h"

template <typename Widget>
class TTextHandle final : public QObject, public TTextControl {
public:
    explicit TTextHandle(Widget* widget) : QObject(widget), Shown(widget) {}
    QString Text() const override { return Shown->text(); }
    void SetText(const QString& text) override { Shown->setText(text); }
    QColor TextColor() const override { return Shown->palette().color(QPalette::WindowText); }
    void SetTextColor(const QColor& color) override { ::SetTextColor(Shown, color); }
    void SetEnabled(bool enabled) override { Shown->setEnabled(enabled); }

private:
    Widget* Shown;
};

class TBarHandle final : public QObject, public TBarControl {
public:
    explicit TBarHandle(QSlider* bar) : QObject(bar), Bar(bar) {}
    int Value() const override { return Bar->value(); }
    void SetValue(int value) override
    {
        const QSignalBlocker quiet(Bar);
        Bar->setValue(value);
    }
    void SetRange(int minimum, int maximum) override
    {
        const QSignalBlocker quiet(Bar);
        Bar->setRange(minimum, maximum);
    }

private:
    QSlider* Bar;
};

class TCheckHandle final : public QObject, public TCheckControl {
public:
    explicit TCheckHandle(QCheckBox* box) : QObject(box), Box(box) {}
    bool Checked() const override { return Box->isChecked(); }
    void SetChecked(bool checked) override { Box->setChecked(checked); }

private:
    QCheckBox* Box;
};

class TChoiceHandle final : public QObject, public TChoiceControl {
public:
    explicit TChoiceHandle(QComboBox* list) : QObject(list), List(list) {}
    int CurrentIndex() const override { return List->currentIndex(); }

private:
    QComboBox* List;
};

// A new handle of a widget, a child of it; null for none. The window makes one per widget
// while it fills its records.
template <typename Widget>
TTextControl* TextHandle(Widget* widget)
{
    return widget ? new TTextHandle<Widget>(widget) : nullptr;
}
inline TBarControl* BarHandle(QSlider* bar) { return bar ? new TBarHandle(bar) : nullptr; }
inline TCheckControl* CheckHandle(QCheckBox* box) { return box ? new TCheckHandle(box) : nullptr; }
inline TChoiceControl* ChoiceHandle(QComboBox* list) { return list ? new TChoiceHandle(list) : nullptr; }
