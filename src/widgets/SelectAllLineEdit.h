#pragma once

#include <QLineEdit>

// A text box that selects its whole text when the focus comes by Tab, Shift+Tab or the
// program's choice, so typing replaces it. Focus that comes back with its window or from a
// closed context menu leaves the text and the cursor as the user left them.
class SelectAllLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

    // Gives the box the focus on the program's behalf. In a window that is hidden or not
    // active the focus only arrives once the window is: the text is selected then.
    void focusAndSelectAll();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void selectWholeText();

    bool selectOnActivation = false;
};
