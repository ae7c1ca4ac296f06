#pragma once

#include <QString>

class QWidget;

// Modal message boxes. Tests answer them without a modal loop (MsgBoxTesting.h).
namespace MsgBox {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Request {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
    // The answer Enter gives: Ok, or Yes or No for a question.
    Answer defaultAnswer = Answer::Ok;
};

// Shows the box (German button texts) and returns the user's answer.
// An empty title means the application title. A question answers Yes to Enter unless
// defaultAnswer is No: one whose Yes cannot be undone asks for a deliberate click.
Answer show(QWidget *parent, const QString &text, const QString &title = QString(), Buttons buttons = Buttons::Ok,
            Answer defaultAnswer = Answer::Yes);

} // namespace MsgBox
