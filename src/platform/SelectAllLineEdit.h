#pragma once

#include <QLineEdit>

// A text box that selects its whole text whenever it receives the focus, so typing replaces it.
class SelectAllLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
