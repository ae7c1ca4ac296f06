#pragma once

#include <QString>

#include <functional>

class QWidget;

// Modal message boxes. Tests install a handler that answers them without a modal loop.
namespace MsgBox {

enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Request {
    QString text;
    QString title;
    Buttons buttons = Buttons::Ok;
};

using Handler = std::function<Answer(const Request &)>;

// Shows the box (German button texts) and returns the user's answer.
// An empty title means the application title.
Answer show(QWidget *parent, const QString &text, const QString &title = QString(),
            Buttons buttons = Buttons::Ok);

// Replaces the real boxes; an empty handler restores them.
void setHandler(Handler handler);

} // namespace MsgBox
