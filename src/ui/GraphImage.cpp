/*
 * Paints its bitmap at the widget's top-left corner and turns pointer moves, tracked even with no
 * button held, into MouseMoved signals carrying the image and whole-pixel coordinates.
 */
#include "ui/GraphImage.h"

#include <QMouseEvent>
#include <QPainter>

GraphImage::GraphImage(QWidget* parent) : QWidget(parent)
{
    // Readouts follow the pointer without a button pressed.
    setMouseTracking(true);
}

int GraphImage::Number() const { return property("Tag").toInt(); }

void GraphImage::paintEvent(QPaintEvent*)
{
    if (Shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, Shown);
}

void GraphImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMoved(this, at.x(), at.y());
}
