#include "widgets/TextFit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// The smallest size a shrunk text may take: below it a cut text reads better than a tiny one.
constexpr int kSmallestPixelSize = 9;

// How far the label may reach to the right before it meets a shown control beside it.
int roomFor(const QLabel *label)
{
    const QWidget *parent = label->parentWidget();
    int right = parent->width();
    for (const QObject *o : parent->children()) {
        const auto *other = qobject_cast<const QWidget *>(o);
        if (!other || other == label || other->isWindow() || !other->isVisibleTo(parent)
            || qobject_cast<const QGroupBox *>(other))
            continue;
        const QRect g = other->geometry();
        if (g.left() >= label->x() + 1 && g.top() <= label->geometry().bottom() && g.bottom() >= label->y())
            right = std::min(right, g.left());
    }
    return right - label->x();
}

int labelNeeds(const QLabel *label, const QFont &font)
{
    return QFontMetrics(font).size(0, label->text()).width() + label->width() - label->contentsRect().width()
           + 2 * label->margin();
}

void keepWhole(QLabel *label)
{
    if (label->text().isEmpty() || label->wordWrap())
        return;
    // A label's box may overlap the field beside it; its text must not.
    const int room = roomFor(label);
    const int need = labelNeeds(label, label->font());
    if (need <= std::min(label->width(), room))
        return;
    QFont font = label->font();
    while (labelNeeds(label, font) > room && font.pixelSize() > kSmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    if (font != label->font())
        label->setFont(font);
    if (labelNeeds(label, font) > label->width())
        label->resize(std::min(room, labelNeeds(label, font)), label->height());
}

int entryRoom(QComboBox *list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    return list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
}

int widestEntry(const QComboBox *list, const QFont &font)
{
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(list->itemText(i)));
    return widest;
}

void keepWhole(QComboBox *list)
{
    const int room = entryRoom(list);
    QFont font = list->font();
    if (font.pixelSize() <= 0 || widestEntry(list, font) <= room)
        return;
    while (widestEntry(list, font) > room && font.pixelSize() > kSmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    list->setFont(font);
}

int buttonNeeds(const QPushButton *button, const QFont &font)
{
    const QStyle *style = button->style();
    return QFontMetrics(font).size(Qt::TextShowMnemonic, button->text()).width()
           + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
           + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

void keepWhole(QPushButton *button)
{
    QFont font = button->font();
    if (font.pixelSize() <= 0 || buttonNeeds(button, font) <= button->width())
        return;
    while (buttonNeeds(button, font) > button->width() && font.pixelSize() > kSmallestPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

} // namespace

void keepTextsWhole(QWidget *parent)
{
    for (QObject *o : parent->children()) {
        if (auto *label = qobject_cast<QLabel *>(o); label && label->pixmap().isNull())
            keepWhole(label);
        else if (auto *list = qobject_cast<QComboBox *>(o))
            keepWhole(list);
        else if (auto *button = qobject_cast<QPushButton *>(o))
            keepWhole(button);
    }
}
