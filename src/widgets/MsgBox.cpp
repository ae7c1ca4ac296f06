#include "widgets/MsgBox.h"

#include "config-zelvano.h"
#include "widgets/MsgBoxTesting.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>

namespace {

// What a title bar takes besides the title: the icon and three buttons.
constexpr int kTitleBarExtras = 150;

// A short text would make the box narrower than its title, which the window manager then cuts
// ("Z…"); the box keeps room for the title, set in bold as title bars set it.
void keepRoomForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

MsgBox::Handler &handlerSlot()
{
    static MsgBox::Handler handler;
    return handler;
}
} // namespace

namespace MsgBox {

Answer show(QWidget *parent, const QString &text, const QString &title, Buttons buttons, Answer defaultAnswer)
{
    const Answer onEnter = buttons == Buttons::Ok ? Answer::Ok
                                                  : (defaultAnswer == Answer::No ? Answer::No : Answer::Yes);
    const Request request{text, title.isEmpty() ? AppInfo::AppTitle : title, buttons, onEnter};
    if (handlerSlot())
        return handlerSlot()(request);

    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setIcon(buttons == Buttons::YesNo ? QMessageBox::Question : QMessageBox::NoIcon);
    if (buttons == Buttons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        keepRoomForTitle(box);
        box.exec();
        return Answer::Ok;
    }
    QPushButton *yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    box.setDefaultButton(onEnter == Answer::No ? no : yes);
    box.setEscapeButton(no);
    keepRoomForTitle(box);
    box.exec();
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

Handler setHandler(Handler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

} // namespace MsgBox
