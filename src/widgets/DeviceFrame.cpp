#include "widgets/DeviceFrame.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

bool hasFractionalScale(const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    return std::abs(ratio - std::round(ratio)) > 0.01;
}

void drawDeviceFrame(QWidget *widget, const QColor &color)
{
    const qreal ratio = widget->devicePixelRatioF();
    QPainter painter(widget);
    // From here on one unit is one device pixel.
    painter.scale(1 / ratio, 1 / ratio);
    const int width = static_cast<int>(std::floor(widget->width() * ratio));
    const int height = static_cast<int>(std::floor(widget->height() * ratio));
    painter.setPen(QPen(color, 0));
    painter.setBrush(Qt::NoBrush);
    // Where the widget begins between device pixels, its outermost row or column may be cut
    // off; the next one still shows the frame.
    painter.drawRect(0, 0, width - 1, height - 1);
    painter.drawRect(1, 1, width - 3, height - 3);
}
