#include "widgets/Place.h"

#include <QWidget>

void place(QWidget *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
}
