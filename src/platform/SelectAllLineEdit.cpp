#include "platform/SelectAllLineEdit.h"

#include <QFocusEvent>

void SelectAllLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setSelection(0, static_cast<int>(text().size()));
}
