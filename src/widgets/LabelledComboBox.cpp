#include "widgets/LabelledComboBox.h"

#include "widgets/AccessibleTree.h"

#include <QAccessibleWidget>

namespace {

class LabelledListAccessible : public QAccessibleWidget
{
public:
    explicit LabelledListAccessible(QComboBox *list)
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

QAccessibleInterface *makeListInterface(const QString &key, QObject *object)
{
    if (key == QLatin1String("LabelledComboBox")) {
        if (auto *list = qobject_cast<LabelledComboBox *>(object))
            return new LabelledListAccessible(list);
    }
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget *parent)
    : QComboBox(parent)
{
    useAccessibleFactory(&makeListInterface);
}
