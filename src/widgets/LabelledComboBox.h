#pragma once

#include <QComboBox>

// A list that screen readers call by its accessible name, the text of the label beside it;
// its entry is its value. Qt would name it by its entry on this desktop.
class LabelledComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LabelledComboBox(QWidget *parent = nullptr);
};
