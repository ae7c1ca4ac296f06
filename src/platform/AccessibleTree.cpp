#include "platform/AccessibleTree.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace {

const char *const kQuietProperty = "zlvLeavesHiddenChildrenOut";
const char *const kNamedProperty = "zlvNamedByLabel";

class ShownChildrenAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(shownChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    QList<QWidget *> shownChildren() const
    {
        QList<QWidget *> shown;
        for (QObject *o : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            // isVisibleTo asks whether the child would show if the container did, so a container
            // not yet on screen still lists its children.
            if (w && !w->isWindow() && w->isVisibleTo(widget()))
                shown << w;
        }
        return shown;
    }
};

// Qt names a list on this desktop by its current entry; a list beside a label goes by the label.
class NamedListAccessible : public QAccessibleWidget
{
public:
    explicit NamedListAccessible(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *makeContainerInterface(const QString &key, QObject *object)
{
    if (!object || key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (object->property(kQuietProperty).toBool())
        return new ShownChildrenAccessible(static_cast<QWidget *>(object));
    if (object->property(kNamedProperty).toBool())
        return new NamedListAccessible(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void useAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    // Each ClickLabel constructor comes through here too, and Qt would append a repeated factory
    // to its list again.
    if (installed.contains(factory))
        return;
    installed << factory;
    QAccessible::installFactory(factory);
}

void leaveHiddenChildrenOut(QWidget *container)
{
    useAccessibleFactory(&makeContainerInterface);
    // Qt caches an object's interface, so the mark counts only when set before that interface is
    // first asked for.
    container->setProperty(kQuietProperty, true);
}

void nameByLabel(QComboBox *list, const QString &name)
{
    useAccessibleFactory(&makeContainerInterface);
    list->setAccessibleName(name);
    list->setProperty(kNamedProperty, true);
}
