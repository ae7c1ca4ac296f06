#pragma once

#include <QAccessible>

class QString;
class QWidget;

// Has Qt ask factory for the interfaces of the objects it knows; once per factory.
void useAccessibleFactory(QAccessible::InterfaceFactory factory);

// Screen readers see only those children of container that the program shows; a child
// it keeps hidden for its own use stays out of the accessible tree.
void leaveHiddenChildrenOut(QWidget *container);

class QComboBox;

// Screen readers call the list by name, as a label beside it reads, and its entry is its value.
void nameByLabel(QComboBox *list, const QString &name);
