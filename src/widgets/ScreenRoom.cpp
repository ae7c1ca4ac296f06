#include "widgets/ScreenRoom.h"

#include <QScreen>
#include <QWidget>

QRect screenRoom(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QRect(QPoint(0, 0), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // A title bar and a frame of a few pixels each side, on the desktops we know.
    return screen->availableGeometry().adjusted(8, 36, -8, -8);
}

QSize sizeOnScreen(const QWidget *window, const QSize &wanted)
{
    return wanted.boundedTo(screenRoom(window).size());
}
