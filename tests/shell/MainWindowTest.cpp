#include "config-zelvano.h"
#include "run/JobTable.h"
#include "run/RunText.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "shell/Application.h"
#include "shell/frmAbout.h"
#include "shell/frmZLV.h"
#include "shell/frmZLVTesting.h"
#include "shell/ShellText.h"
#include "support/EngineBoxes.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Seams.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    // Only what happens after the first start's options message counts.
    MainWindowTest() { seams.messages.clear(); }

    // Declared before the window, so it is built first and destroyed last. Whatever the window
    // opens or reports while it is being built or torn down still finds the seams in place.
    Seams seams;
    frmZLV window;

    // Reports a missing control or a wrong type by name but does not stop the test, and returns
    // null then. A caller that uses the pointer at once relies on the control being there.
    template <typename T = QWidget>
    T *child(const char *name)
    {
        T *widget = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A failed assert leaves only this function, and the test goes on with a window that is not
    // active. Tests that read the focus need this call first, as focus belongs to the active
    // window.
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Returns null for an unknown name without reporting it, unlike child.
    QAction *action(const char *name) { return window.findChild<QAction *>(QString::fromLatin1(name)); }
};

TEST_F(MainWindowTest, ControlsStandAtTheirPlacesAndSizes)
{
    struct Placement {
        const char *name;
        int left, top, width, height;
    };
    // Positions and sizes are in twips, each relative to the control's own parent widget as
    // geometry gives it.
    const Placement placements[] = {
        {"txtURL", 360, 240, 4455, 285},          {"Label1", 4920, 285, 495, 255},
        {"butStart", 6000, 240, 1575, 375},       {"txtQuery", 360, 720, 4455, 285},
        {"Label2", 4920, 765, 975, 255},          {"butStop", 6000, 720, 1575, 375},
        {"frmSumas", 360, 1200, 7215, 1215},      {"chkAltavistade", 480, 1560, 1335, 195},
        {"chkGooglede", 2280, 1560, 1335, 195},   {"chkFireballde", 3960, 1560, 1335, 195},
        {"chkInfoseekde", 5760, 1560, 1455, 255}, {"chkExcitede", 480, 1920, 1455, 195},
        {"chkLycosde", 2280, 1920, 1335, 195},    {"chkHotbotde", 3960, 1920, 1575, 195},
        {"chkAbacho", 5760, 1920, 1335, 195},     {"comboAnzSeiten", 360, 2640, 1335, 315},
        {"lblAnzSeiten", 1800, 2670, 2055, 255},  {"gridOutput", 360, 3120, 7215, 2295},
        {"imgZLV", 1440, 5640, 5145, 630},        {"lblZLV", 1485, 6360, 5055, 255},
    };
    for (const Placement &p : placements) {
        QWidget *w = child(p.name);
        ASSERT_NE(w, nullptr);
        // Fifteen twips make one pixel, and adding 7 before the division rounds to the nearest
        // one. A width of 4455 gives 4462 / 15 = 297 in whole numbers.
        EXPECT_EQ(w->geometry(), QRect((p.left + 7) / 15, (p.top + 7) / 15, (p.width + 7) / 15, (p.height + 7) / 15))
            << p.name;
    }
    showActive();
    // Client area 8025 x 7050 twips under the menu bar, status bar included; not resizable.
    const QWidget *client = window.centralWidget();
    // 8025 / 15 = 535 pixels across and 7050 / 15 = 470 down. The status bar is added because it
    // lies outside the central widget.
    EXPECT_EQ(client->width(), 535);
    EXPECT_EQ(client->height() + window.statusBar()->height(), 470);
    EXPECT_EQ(window.statusBar()->objectName(), QStringLiteral("sbrZLV"));
    // Equal smallest and largest sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zelvano Tavolin"));
}

TEST_F(MainWindowTest, StartsWithItsInitialContent)
{
    EXPECT_EQ(child<QLineEdit>("txtURL")->text(), QStringLiteral("http://"));
    EXPECT_TRUE(child<QLineEdit>("txtQuery")->text().isEmpty());
    EXPECT_EQ(window.statusText(), ShellText::Ready);
    for (const char *box : kEngineBoxNames)
        EXPECT_TRUE(child<QCheckBox>(box)->isChecked()) << box;
    auto *pages = child<QComboBox>("comboAnzSeiten");
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->itemText(0), QStringLiteral("1 Seite"));
    EXPECT_EQ(pages->itemText(4), QStringLiteral("5 Seiten"));
    EXPECT_EQ(pages->currentText(), QStringLiteral("3 Seiten"));
    EXPECT_EQ(child<QGroupBox>("frmSumas")->title(), QStringLiteral("Diese Suchmaschinen abfragen"));
    EXPECT_EQ(child<QLabel>("lblZLV")->text(), ShellText::makerLink());
    EXPECT_EQ(child<QLabel>("lblZLV")->toolTip(), ShellText::LinkToolTip);
    EXPECT_EQ(child<QLabel>("imgZLV")->toolTip(), ShellText::LinkToolTip);
    EXPECT_EQ(child<QLabel>("imgZLV")->pixmap().size(), QSize(339, 38));
    EXPECT_TRUE(child<QPushButton>("butStart")->isDefault());
    for (const char *sink : {"txtSock1", "txtSock2", "txtSock3"})
        EXPECT_FALSE(child(sink)->isVisibleTo(&window)) << sink;

    FlexGrid &grid = window.grid();
    ASSERT_EQ(grid.columnCount(), 9);
    EXPECT_EQ(grid.rows(), 1);
    const QStringList headers{"Suchmaschine ", "1", "2", "3", "4", "5", "Platz", "Änderung", " "};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(grid.textAt(0, c), headers[c]);
    EXPECT_EQ(grid.columnWidth(0), 200);
    EXPECT_EQ(grid.columnWidth(3), 27);
    // The place and its change take their room from the filling column.
    EXPECT_EQ(grid.columnWidth(6), 47);
    EXPECT_EQ(grid.columnWidth(7), 60);
    EXPECT_EQ(grid.columnWidth(8), 40);

    // "&" marks each access key; the menus show the texts without it.
    QStringList menus;
    for (QAction *a : window.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Datei", "&Hilfe"}));
    EXPECT_EQ(action("mnuEinstellungen")->text(), QStringLiteral("&Einstellungen ..."));
    EXPECT_EQ(action("mnuBeenden")->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(action("mnuInhalt")->text(), QStringLiteral("&Inhalt"));
    EXPECT_EQ(action("mnuUeberZLV")->text(), QStringLiteral("Über &Zelvano"));
}

QStringList keysOf(const QList<QAction *> &actions)
{
    QStringList keys;
    for (QAction *a : actions) {
        if (!a->isSeparator())
            keys << QKeySequence::mnemonic(a->text()).toString();
    }
    return keys;
}

TEST_F(MainWindowTest, AltAndALetterOpenEachMenuAndEachEntryHasALetterOfItsOwn)
{
    auto *datei = child<QMenu>("mnuDatei");
    auto *hilfe = child<QMenu>("mnuHilfe");
    EXPECT_EQ(keysOf(window.menuBar()->actions()), (QStringList{"Alt+D", "Alt+H"}));
    EXPECT_EQ(keysOf(datei->actions()), (QStringList{"Alt+E", "Alt+S", "Alt+L", "Alt+V", "Alt+X", "Alt+B"}));
    EXPECT_EQ(keysOf(hilfe->actions()), (QStringList{"Alt+I", "Alt+Z"}));

    showActive();
    const struct {
        Qt::Key key;
        QMenu *menu;
    } openings[] = {{Qt::Key_D, datei}, {Qt::Key_H, hilfe}};
    for (const auto &opening : openings) {
        QTest::keyClick(window.windowHandle(), opening.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opening.menu->isVisible(); }, 2000))
            << opening.menu->objectName().toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), opening.menu);
        QTest::keyClick(opening.menu, Qt::Key_Escape);
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(opening.menu->isVisible());
    }
    // In the open menu the letter alone chooses the entry: Alt+H, I asks for the help pages.
    QTest::keyClick(window.windowHandle(), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hilfe->isVisible(); }, 2000));
    QTest::keyClick(hilfe, Qt::Key_I);
    EXPECT_FALSE(hilfe->isVisible());
    EXPECT_EQ(seams.opened, QStringList{QStringLiteral("http://" ZLV_MAKER_HOST "/software/hilfe/inhalt.htm")});
}

const char kNotice[] = "Die eingebauten Suchmaschinen antworten nicht mehr; heutige unter Datei → Suchmaschinen ...";

QString spokenStatus(frmZLV &window)
{
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(window.statusBar());
    return bar ? bar->text(QAccessible::Name) : QStringLiteral("<none>");
}

// A new user's first start: no suchmaschinen.ini, and the built-in engines no longer answer.
TEST(NewUserNotice, StandsInTheStatusBarUntilTheFirstRunTextOrTheEnginesDialogsOk)
{
    Seams seams;
    {
        frmZLV window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8(kNotice));
        EXPECT_EQ(spokenStatus(window), QString::fromUtf8(kNotice));
        // Whole on screen, and no message box: only the options file's own message.
        const QFontMetrics metrics(window.statusBar()->font());
        EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(kNotice)), window.statusBar()->width() - 8);
        EXPECT_EQ(seams.messages.size(), 1u);
        // The status underneath stays the design's.
        EXPECT_EQ(window.statusText(), ShellText::Ready);
        window.setStatusText(QStringLiteral("Suche läuft"));
        EXPECT_EQ(window.statusBar()->currentMessage(), QString());
        EXPECT_EQ(spokenStatus(window), QString());
        window.CloseMainWindow();
    }
    frmZLV window;
    window.show();
    ASSERT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8(kNotice));
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto *dialog = qobject_cast<frmSuchmaschinen *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answered = true;
        dialog->findChild<QPushButton *>(QStringLiteral("TodayButton"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    window.findChild<QAction *>(QStringLiteral("mnuSuchmaschinen"))->trigger();
    ASSERT_TRUE(answered);
    EXPECT_EQ(window.statusBar()->currentMessage(), QString());
    EXPECT_EQ(window.findChild<QCheckBox *>(engineBoxName(2))->text(), QStringLiteral("Bing"));
    EXPECT_EQ(window.statusText(), ShellText::Ready);
    window.CloseMainWindow();

    // From then on the file stands, and the notice is gone for good.
    ASSERT_TRUE(QFile::exists(seams.folder() + QStringLiteral("/suchmaschinen.ini")));
    frmZLV next;
    EXPECT_EQ(next.statusBar()->currentMessage(), QString());
}

TEST(NewUserNotice, IsAbsentWithAnEnginesFileOfAnyKind)
{
    for (const QByteArray &file : {QByteArray("[Suchmaschine 1]\nName=Eigene\n"), QByteArray("[kaputt]\n")}) {
        Seams seams;
        QFile engines(seams.folder() + QStringLiteral("/suchmaschinen.ini"));
        ASSERT_TRUE(engines.open(QIODevice::WriteOnly));
        engines.write(file);
        engines.close();
        frmZLV window;
        EXPECT_EQ(window.statusBar()->currentMessage(), QString()) << file.toStdString();
        EXPECT_EQ(window.statusText(), ShellText::Ready);
    }
}

TEST_F(MainWindowTest, TabWalksFromAddressToStartThroughTheBoxesAndSelectsFieldTexts)
{
    child<QLineEdit>("txtQuery")->setText(QStringLiteral("Haus"));
    showActive();
    auto *url = child<QLineEdit>("txtURL");
    EXPECT_EQ(QApplication::focusWidget(), url);
    EXPECT_EQ(url->selectedText(), QStringLiteral("http://"));

    // The order starts after the address field, which has the focus when the window opens, and
    // ends with it again. This shows that the chain is a closed ring.
    QStringList order{"txtQuery", "butStart"};
    for (const char *box : kEngineBoxNames)
        order << QString::fromLatin1(box);
    // The maker's link is reached last, so a keyboard user can open it too.
    order << QStringList{"gridOutput", "butStop", "comboAnzSeiten", "lblZLV", "txtURL"};
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), name);
        if (name == QLatin1String("txtQuery")) {
            EXPECT_EQ(child<QLineEdit>("txtQuery")->selectedText(), QStringLiteral("Haus"));
        }
    }
    // Focus set by the program selects the whole text too.
    child<QLineEdit>("txtQuery")->deselect();
    // The focus is back on the address field and the selection was just removed, so the selected
    // text can only come from this call.
    window.focusQuery();
    EXPECT_EQ(child<QLineEdit>("txtQuery")->selectedText(), QStringLiteral("Haus"));
}

// Focus that comes back to a field leaves the user's cursor where it was: after another
// window had the focus and after a context menu. Focus the program gives selects all, also
// when it is given while another window is active.
TEST_F(MainWindowTest, FocusBackWithTheWindowOrFromAMenuKeepsTheCursor)
{
    auto *query = child<QLineEdit>("txtQuery");
    query->setText(QStringLiteral("Haus Garten"));
    showActive();
    // A mouse click gives the focus without selecting the text, and the cursor is then put after
    // the fourth letter. Any later selection or other position would be a side effect of the focus
    // coming back.
    QTest::mouseClick(query, Qt::LeftButton, {}, QPoint(4, query->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), query);
    query->setCursorPosition(4);
    ASSERT_FALSE(query->hasSelectedText());

    QWidget other;
    other.setWindowTitle(QStringLiteral("anderes Fenster"));
    auto activate = [](QWidget *w) {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    ASSERT_TRUE(activate(&other));
    ASSERT_TRUE(activate(&window));
    EXPECT_EQ(QApplication::focusWidget(), query);
    EXPECT_EQ(query->selectedText(), QString());
    EXPECT_EQ(query->cursorPosition(), 4);

    // The field's own context menu, closed without a choice.
    QTimer::singleShot(0, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), query->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(query, &menuKey);
    EXPECT_EQ(QApplication::focusWidget(), query);
    EXPECT_EQ(query->selectedText(), QString());
    EXPECT_EQ(query->cursorPosition(), 4);

    // The program sets the focus while the window is not active: it selects all on return.
    ASSERT_TRUE(activate(&other));
    // The field is still the one that gets the focus when the window returns, and the checks above
    // show that such a return selects nothing. The call must therefore have a lasting effect until
    // the window is active again.
    window.focusQuery();
    ASSERT_TRUE(activate(&window));
    EXPECT_EQ(QApplication::focusWidget(), query);
    EXPECT_EQ(query->selectedText(), QStringLiteral("Haus Garten"));

    // And where the field has the focus already.
    query->setCursorPosition(2);
    // Qt sends no focus event to a widget that already has the focus, so selecting in the focus
    // handler alone would leave the cursor at 2 here.
    window.focusQuery();
    EXPECT_EQ(query->selectedText(), QStringLiteral("Haus Garten"));
}

struct EnterCase : NamedRow {
    const char *control;
    int pages; // chosen before Enter, and so the run's pages
};

// Joins the window fixture with a parameter, so the cases can use child and showActive.
struct EnterStartsARun : MainWindowTest, ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterStartsARun, FromFieldsAndCheckBoxes)
{
    // With no engine ticked there is nothing to fetch, so the run needs no server and is over when
    // the key press returns.
    for (const char *name : kEngineBoxNames)
        child<QCheckBox>(name)->setChecked(false);
    child<QLineEdit>("txtQuery")->setText(QStringLiteral("ab"));
    showActive();
    // The first entry means one page, so the index is one less than the number. The four cases use
    // different numbers, which shows that the run reads the box and does not keep the preset
    // three.
    child<QComboBox>("comboAnzSeiten")->setCurrentIndex(GetParam().pages - 1);
    QWidget *w = child(GetParam().control);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_EQ(frmZLVTesting::runState(window).PagesPerEngine, GetParam().pages);
    EXPECT_EQ(window.statusText(), RunText::FinishedStatus);
    // Escape does nothing.
    QTest::keyClick(child("txtURL"), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, EnterStartsARun,
    ::testing::Values(EnterCase{"InTheAddress", "txtURL", 1}, EnterCase{"InTheSearchTerm", "txtQuery", 2},
                      EnterCase{"OnAnEngineBox", "chkAbacho", 3}, EnterCase{"OnStart", "butStart", 4}),
    RowName());

TEST_F(MainWindowTest, LinksAndHelpOpenTheMakersPages)
{
    showActive();
    QTest::mouseClick(child("imgZLV"), Qt::LeftButton);
    QTest::mouseClick(child("lblZLV"), Qt::LeftButton);
    action("mnuInhalt")->trigger();
    // The list keeps the order of the actions: picture, link, help entry. Picture and link lead to
    // the same page.
    EXPECT_EQ(seams.opened, (QStringList{"http://www.zelvano.de?ref=tq072", "http://www.zelvano.de?ref=tq072",
                                         "http://www.zelvano.de/software/hilfe/inhalt.htm"}));
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(MainWindowTest, BeendenClosesTheWindowWithoutAsking)
{
    showActive();
    action("mnuBeenden")->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowClosed());
    EXPECT_TRUE(seams.messages.empty());
}

// Closed by the window system, not by the menu: the saved page is deleted and the slot's
// connection closed all the same.
TEST(MainWindowClose, ClosingFromOutsideDeletesSavedPagesAndClosesOpenSockets)
{
    RunRig rig;
    // A server that never answers keeps the connection open, so there is still a socket to close
    // when the window goes.
    rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer});
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    RunState &state = frmZLVTesting::runState(rig.window);
    state.PagesPerEngine = 1;
    rig.window.showEngineRows(BuildJobTable(rig.window, state, QStringLiteral("kaffee")));
    state.setJobResult(2, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n") + QByteArray(150, 's'));
    rig.window.PaintGrid();
    FlexGrid &grid = rig.window.grid();
    // The click on job 2, in row 2 and column 1, saves the page that closing has to delete.
    // Without the check that the file exists, its absence at the end would prove nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
    const QString page = rig.seams.folder() + QStringLiteral("/1.html");
    ASSERT_TRUE(QFile::exists(page));

    // Counted before the request opens its connection, so the same number at the end means that no
    // descriptor was left behind.
    const int socketsBefore = openSocketFdCount();
    // No run is going on that would fill the slot, so the job number is set by hand before the
    // request is sent.
    state.Slot[1].Job = 3;
    frmZLVTesting::fetcher(rig.window).SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("x"));
    // Waits until the server has received something. Closing earlier could meet a connection that
    // is still being made and test a different case.
    ASSERT_TRUE(pumpUntil([&] {
        const auto requests = rig.server.requests();
        return requests.size() == 1 && !requests[0].isEmpty();
    }));
    ASSERT_NE(state.Slot[1].Socket, 0);

    EXPECT_TRUE(rig.window.close());

    EXPECT_TRUE(rig.window.windowClosed());
    EXPECT_FALSE(QFile::exists(page));
    // No socket is left open and no start-up of the socket layer is left without its matching end.
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    // The server sees the client go.
    EXPECT_TRUE(rig.server.waitUntilIdle(5000));
    EXPECT_EQ(openSocketFdCount(), socketsBefore);
}

} // namespace

namespace {

// The program paints without shared memory, but the switch is its own: programs it starts
// (the browser) get the environment as the user left it.
TEST(ApplicationStart, TakesTheSharedMemorySwitchBackOnceTheDisplayIsOpen)
{
    const char *const name = "QT_XCB_NO_MITSHM";
    // Starts from an unset variable, whatever the environment of the test run holds, since
    // beforeStart sets it only then.
    qunsetenv(name);
    Application::beforeStart();
    EXPECT_EQ(qgetenv(name), QByteArray("1"));
    Application::setUp(*qApp);
    EXPECT_FALSE(qEnvironmentVariableIsSet(name));

    // A value the user set stays as it was, through both steps.
    qputenv(name, "0");
    // The first round set and removed the variable itself. This second round shows that setUp does
    // not go by that earlier round and removes only a value that the latest beforeStart put there.
    Application::beforeStart();
    EXPECT_EQ(qgetenv(name), QByteArray("0"));
    Application::setUp(*qApp);
    EXPECT_EQ(qgetenv(name), QByteArray("0"));
    // The environment belongs to the whole process, so the value is removed before other tests
    // run.
    qunsetenv(name);
}

} // namespace
