#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The part of the window's screen that the desktop leaves to windows, less the room a window
// manager's frame and title bar take: a window whose geometry lies in it is seen whole.
QRect screenRoom(const QWidget *window);

// wanted, no larger than screenRoom(window).
QSize sizeOnScreen(const QWidget *window, const QSize &wanted);
