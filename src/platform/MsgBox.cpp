#include "platform/MsgBox.h"

#include "config-zelvano.h"
#include "platform/MsgBoxTesting.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {
MsgBox::Handler &handlerSlot()
{
    static MsgBox::Handler handler;
    return handler;
}
} // namespace

namespace MsgBox {

Answer show(QWidget *parent, const QString &text, const QString &title, Buttons buttons)
{
    const Request request{text, title.isEmpty() ? AppInfo::AppTitle : title, buttons};
    if (handlerSlot())
        return handlerSlot()(request);

    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setIcon(buttons == Buttons::YesNo ? QMessageBox::Question : QMessageBox::NoIcon);
    if (buttons == Buttons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }
    QPushButton *yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

Handler setHandler(Handler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

} // namespace MsgBox
