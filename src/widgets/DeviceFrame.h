#pragma once

class QColor;
class QWidget;

// At a fractional scale (1.25) a frame one pixel wide in the layout's pixels falls partly
// between device pixels and loses its far edges. These redraw such a frame along the widget's
// outermost device pixels, two device pixels wide (a pixel of the layout is 1.25 of them).
bool hasFractionalScale(const QWidget *widget);
void drawDeviceFrame(QWidget *widget, const QColor &color);
