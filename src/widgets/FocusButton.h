#pragma once

#include <QPushButton>

// A push button whose keyboard focus shows as a dotted frame inside it, apart from the
// frame a default button wears.
class FocusButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
