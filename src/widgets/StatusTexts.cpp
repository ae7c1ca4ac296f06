#include "widgets/StatusTexts.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>

StatusTexts::StatusTexts(QStatusBar *statusBar, const QString &text)
    : QObject(statusBar)
    , bar(statusBar)
    , statusPart(new QLabel(text, statusBar))
    , countPart(new QLabel(statusBar))
{
    bar->addWidget(statusPart, 1);
    bar->addPermanentWidget(countPart);
    statusPart->installEventFilter(this);
    countPart->installEventFilter(this);
}

QString StatusTexts::status() const
{
    return statusPart->text();
}

QString StatusTexts::count() const
{
    return countPart->text();
}

void StatusTexts::setStatus(const QString &text)
{
    show(statusPart, text);
}

void StatusTexts::setCount(const QString &text)
{
    show(countPart, text);
}

void StatusTexts::show(QLabel *label, const QString &text)
{
    if (text == label->text())
        return;
    label->setText(text);
    if (!fits())
        layOut();
}

int StatusTexts::textWidth(const QLabel *label, QHash<QString, int> &known)
{
    const QString text = label->text();
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return *it;
    // Host names make the status texts; a bound keeps a long session's texts from piling up.
    if (known.size() >= 256)
        known.clear();
    // What a label asks for a plain line without margin, indent or frame. A held label asks
    // for at least its held size, so its own hints cannot tell.
    const int width = label->fontMetrics().boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).width();
    known.insert(text, width);
    return width;
}

bool StatusTexts::fits()
{
    // Digits are equally wide in the faces the windows use: "12 von 40" after "11 von 40"
    // keeps its room.
    return held && bar->isVisible() && !squeezed && textWidth(countPart, countWidths) == countWidth
           && textWidth(statusPart, statusWidths) <= statusPart->width();
}

void StatusTexts::layOut()
{
    if (held) {
        for (QLabel *label : {statusPart, countPart}) {
            label->setMinimumSize(0, 0);
            label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        held = false;
    }
    // A hidden bar is laid out when it is shown.
    QLayout *layout = bar->layout();
    if (!bar->isVisible() || !layout)
        return;
    layout->invalidate();
    layout->activate();
    countWidth = textWidth(countPart, countWidths);
    // Measured here as the labels measure themselves; where that differs, they stay free.
    if (countWidth != countPart->sizeHint().width()
        || textWidth(statusPart, statusWidths) != statusPart->minimumSizeHint().width())
        return;
    squeezed = textWidth(statusPart, statusWidths) > statusPart->width();
    for (QLabel *label : {statusPart, countPart})
        label->setFixedSize(label->size());
    held = true;
}

bool StatusTexts::eventFilter(QObject *watched, QEvent *event)
{
    // Another font or style measures the texts anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        statusWidths.clear();
        countWidths.clear();
        if (held)
            QMetaObject::invokeMethod(this, &StatusTexts::layOut, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
