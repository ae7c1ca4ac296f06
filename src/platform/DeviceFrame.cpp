#include "platform/DeviceFrame.h"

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
    painter.drawRect(0, 0, width - 1, height - 1);
    // Where the widget begins between device pixels, its last row or column is cut off; the
    // one before it still shows the frame.
    painter.drawLine(width - 2, 0, width - 2, height - 1);
    painter.drawLine(0, height - 2, width - 1, height - 2);
}
