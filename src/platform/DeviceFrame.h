#pragma once

class QColor;
class QWidget;

// At a fractional scale (1.25) a frame one pixel wide in the layout's pixels falls partly
// between device pixels and loses its far edges. These redraw such a frame along the widget's
// outermost whole device pixels: one device pixel wide at the near edges, two at the far ones.
bool hasFractionalScale(const QWidget *widget);
void drawDeviceFrame(QWidget *widget, const QColor &color);
