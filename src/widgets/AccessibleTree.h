#pragma once

#include <QAccessible>

class QWidget;

// Has Qt ask factory for the interfaces of the objects it knows; once per factory.
void useAccessibleFactory(QAccessible::InterfaceFactory factory);

// Screen readers see only those children of container that the program shows; a child
// it keeps hidden for its own use stays out of the accessible tree.
void leaveHiddenChildrenOut(QWidget *container);
