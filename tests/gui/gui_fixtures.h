// Helpers of the Qt tests: what was really painted in a shown window.
#pragma once

#include <QImage>
#include <QScreen>
#include <QWidget>

// The colour painted at `point` of `widget`, read back from its window on the screen.
inline QColor PaintedPixel(QWidget* widget, QPoint point) {
    QWidget* window = widget->window();
    QImage image = window->screen()->grabWindow(window->winId()).toImage();
    return image.pixelColor(widget->mapTo(window, point));
}
