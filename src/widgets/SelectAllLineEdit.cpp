#include "widgets/SelectAllLineEdit.h"

#include <QFocusEvent>

#include <utility>

void SelectAllLineEdit::focusAndSelectAll()
{
    if (hasFocus()) {
        selectWholeText();
        return;
    }
    selectOnActivation = true;
    setFocus(Qt::OtherFocusReason);
}

void SelectAllLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const bool chosenWhileInactive = std::exchange(selectOnActivation, false);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::OtherFocusReason:
        selectWholeText();
        break;
    case Qt::ActiveWindowFocusReason:
        if (chosenWhileInactive)
            selectWholeText();
        break;
    default:
        break;
    }
}

void SelectAllLineEdit::selectWholeText()
{
    setSelection(0, static_cast<int>(text().size()));
}
