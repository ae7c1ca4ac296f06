#include "platform/MsgBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

struct Seen {
    QString title;
    int width = 0;
};

// Shows the box for real, notes what it looks like once it is up and closes it.
Seen showAndClose(const QString &text, MsgBox::Buttons buttons)
{
    Seen seen;
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box && ++rounds < 500)
            return;
        poll.stop();
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.width = box->width();
        box->buttons().first()->click();
    });
    poll.start(10);
    MsgBox::show(nullptr, text, QString(), buttons);
    return seen;
}

// A title bar sets the title in bold and needs room beside it for its icon and buttons.
int titleNeeds(const QString &title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 100;
}

TEST(MsgBoxWidth, AShortMessageLeavesRoomForTheWholeTitle)
{
    for (const MsgBox::Buttons buttons : {MsgBox::Buttons::Ok, MsgBox::Buttons::YesNo}) {
        const Seen seen = showAndClose(QStringLiteral("Abfrage beendet."), buttons);
        ASSERT_EQ(seen.title, QStringLiteral("Zelvano Tavolin"));
        EXPECT_GE(seen.width, titleNeeds(seen.title));
    }
}

} // namespace
