#pragma once
// The image control of the graph pages: a widget that owns one bitmap, shows it at its
// top-left corner and reports mouse moves in bitmap coordinates. The painters of src/graphs
// reach it as a TImageControl (graphs/GraphControls.h, GraphImages): they draw into Bitmap()
// and call Update().

#include <QImage>
#include <QWidget>

#include "core/Controls.h"

class GraphImage : public QWidget, public TImageControl {
    Q_OBJECT
public:
    explicit GraphImage(QWidget* parent = nullptr);

    // The bitmap shown, null until the first paint.
    QImage& Bitmap() override { return Shown; }
    const QImage& Bitmap() const { return Shown; }
    QSize Size() const override { return size(); }
    void SetGeometry(int x, int y, int width, int height) override { setGeometry(x, y, width, height); }
    // The number of the graph shown here: the "Tag" the window gives the image (0 untagged).
    int Number() const override;
    void Update() override { update(); }

signals:
    void MouseMoved(GraphImage* image, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage Shown;
};
