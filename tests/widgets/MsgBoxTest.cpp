#include "widgets/MsgBox.h"
#include "widgets/MsgBoxTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct Seen {
    QString title;
    int width = 0;
};

// Shows the box for real and, once it is up, hands it to act, which closes it; its answer.
MsgBox::Answer showAndAct(const QString &text, MsgBox::Buttons buttons, MsgBox::Answer defaultAnswer,
                          const std::function<void(QMessageBox *)> &act)
{
    QTimer poll;
    int rounds = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box && ++rounds < 500)
            return;
        poll.stop();
        if (box)
            act(box);
    });
    poll.start(10);
    return MsgBox::show(nullptr, text, QString(), buttons, defaultAnswer);
}

// Shows the box for real, notes what it looks like once it is up and closes it.
Seen showAndClose(const QString &text, MsgBox::Buttons buttons)
{
    Seen seen;
    showAndAct(text, buttons, MsgBox::Answer::Yes, [&seen](QMessageBox *box) {
        seen.title = box->windowTitle();
        seen.width = box->width();
        box->buttons().first()->click();
    });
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

// Enter on the box as it is shown gives the answer of its default button, and the request the
// tests' seam sees carries the same answer.
TEST(MsgBoxDefault, EnterGivesTheDefaultAnswer)
{
    struct Case {
        MsgBox::Buttons buttons;
        MsgBox::Answer asked;
        MsgBox::Answer onEnter;
        const char *defaultText; // the button Enter presses, for a question
    };
    const Case cases[] = {
        {MsgBox::Buttons::YesNo, MsgBox::Answer::Yes, MsgBox::Answer::Yes, "Ja"},
        {MsgBox::Buttons::YesNo, MsgBox::Answer::No, MsgBox::Answer::No, "Nein"},
        // A box of OK alone answers OK whatever is asked for.
        {MsgBox::Buttons::Ok, MsgBox::Answer::No, MsgBox::Answer::Ok, nullptr},
    };
    for (const Case &c : cases) {
        QString defaultText;
        const MsgBox::Answer answer = showAndAct(QStringLiteral("Löschen?"), c.buttons, c.asked,
                                                 [&defaultText](QMessageBox *box) {
                                                     if (box->defaultButton())
                                                         defaultText = box->defaultButton()->text();
                                                     QTest::keyClick(box, Qt::Key_Return);
                                                 });
        EXPECT_EQ(answer, c.onEnter) << int(c.asked);
        if (c.defaultText) {
            EXPECT_EQ(defaultText.toStdString(), c.defaultText);
        }

        MsgBox::Request seen;
        const MsgBox::Handler before = MsgBox::setHandler([&seen](const MsgBox::Request &request) {
            seen = request;
            return request.defaultAnswer;
        });
        EXPECT_EQ(MsgBox::show(nullptr, QStringLiteral("Löschen?"), QString(), c.buttons, c.asked), c.onEnter);
        MsgBox::setHandler(before);
        EXPECT_EQ(seen.defaultAnswer, c.onEnter);
    }
}

} // namespace
