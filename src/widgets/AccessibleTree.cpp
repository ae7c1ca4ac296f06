#include "widgets/AccessibleTree.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char *const kQuietProperty = "zlvLeavesHiddenChildrenOut";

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
            if (w && !w->isWindow() && w->isVisibleTo(widget()))
                shown << w;
        }
        return shown;
    }
};

QAccessibleInterface *makeContainerInterface(const QString &key, QObject *object)
{
    if (!object || key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (object->property(kQuietProperty).toBool())
        return new ShownChildrenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void useAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed << factory;
    QAccessible::installFactory(factory);
}

void leaveHiddenChildrenOut(QWidget *container)
{
    useAccessibleFactory(&makeContainerInterface);
    container->setProperty(kQuietProperty, true);
}
