#include "config-zelvano.h"
#include "model/RunState.h"
#include "settings/frmEinstellungen.h"
#include "settings/OptionsFile.h"
#include "settings/SettingsText.h"
#include "shell/frmZLV.h"
#include "support/CellColors.h"
#include "support/RunRig.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"
#include "system/ProgramFolder.h"
#include "system/Sockets.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The header a save puts in front; the expected files add timeout, host and port to it, each ended
// by CR LF.
const QByteArray kHeader = QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!\r\n");

class SettingsDialog : public ::testing::Test
{
protected:
    // Sets just the state and leaves the dialog unbuilt, so a test can still change the state or
    // write a file before it calls open().
    void SetUp() override
    {
        state.SockTimeOut = 6000000;
        state.ProxyServer = QStringLiteral("proxy.local");
        state.ProxyPort = QStringLiteral("8080");
    }

    // Shows the dialog as the user gets it: active, focus in its first box.
    void open()
    {
        // The boxes are filled from the state as it is now, so changes to it belong before this
        // call. Calling open() again replaces the earlier dialog, which the cancel test relies on.
        dialog = std::make_unique<frmEinstellungen>(state);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Activation and focus arrive through the event loop, so this waits for them; keys sent
        // earlier could miss the box. A failed ASSERT leaves open() only, not the test that called
        // it.
        ASSERT_TRUE(pumpUntil([this] { return proxy()->hasFocus(); }, 5000));
    }

    template <typename T>
    T *child(const char *name)
    {
        T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit *proxy() { return child<QLineEdit>("txtProxy"); }
    QLineEdit *port() { return child<QLineEdit>("txtPort"); }
    QComboBox *combo() { return child<QComboBox>("comboTimeout"); }
    QComboBox *scope() { return child<QComboBox>("comboAdressvergleich"); }
    QPushButton *ok() { return child<QPushButton>("OKButton"); }
    QPushButton *cancel() { return child<QPushButton>("CancelButton"); }

    Seams seams;
    RunState state;
    // Declared last and so destroyed first, while the state it was built from still exists.
    std::unique_ptr<frmEinstellungen> dialog;
};

TEST_F(SettingsDialog, OpensWithTheCurrentSettingsAndTheHostSelected)
{
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmEinstellungen"));
    EXPECT_EQ(dialog->windowTitle(), SettingsText::DialogTitle);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->size(), QSize(400, 196));
    EXPECT_EQ(proxy()->text(), QStringLiteral("proxy.local"));
    EXPECT_EQ(proxy()->selectedText(), QStringLiteral("proxy.local"));
    EXPECT_EQ(port()->text(), QStringLiteral("8080"));
    EXPECT_EQ(ok()->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(child<QLabel>("lblTimeout")->text(), QStringLiteral("Timeout einstellen"));
    EXPECT_EQ(child<QLabel>("lblProxy")->text(), QStringLiteral("Proxyserver"));
    EXPECT_EQ(child<QLabel>("lblPort")->text(), QStringLiteral("Port"));

    QStringList texts;
    QList<int> values;
    for (int i = 0; i < combo()->count(); ++i) {
        texts << combo()->itemText(i);
        values << combo()->itemData(i).toInt();
    }
    EXPECT_EQ(texts, QStringList({"sehr kurz (LAN)", "kurz (DSL)", "normal (ISDN)", "lang (Modem)",
                                  "sehr lang (langsames Modem)"}));
    EXPECT_EQ(values, QList<int>({1000000, 2000000, 4000000, 6000000, 8000000}));
    EXPECT_FALSE(combo()->isEditable());

    // Tab order: the two boxes, the lists, OK, Abbrechen, and round again.
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"txtProxy", "txtPort", "comboTimeout", "comboAdressvergleich", "OKButton",
                                  "CancelButton", "txtProxy"}));
}

// The interface a screen reader finds under root by its name, or null.
QAccessibleInterface *accessibleNamed(QAccessibleInterface *root, const QString &name)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child)
            continue;
        if (child->text(QAccessible::Name) == name)
            return child;
        if (QAccessibleInterface *below = accessibleNamed(child, name))
            return below;
    }
    return nullptr;
}

TEST_F(SettingsDialog, TheAddressComparisonIsAListNamedByItsLabelWithANote)
{
    open();
    QAccessibleInterface *list = accessibleNamed(QAccessible::queryAccessibleInterface(dialog.get()),
                                                 QStringLiteral("Adressvergleich"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->object(), scope());
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("Domain mit Subdomains"));
    EXPECT_EQ(list->text(QAccessible::Description),
              QStringLiteral("Gilt für die Suchmaschinen Ihrer eigenen suchmaschinen.ini; die eingebauten "
                             "vergleichen die Adresse wie bisher als Text."));
    EXPECT_TRUE(scope()->isVisible());
    EXPECT_FALSE(scope()->isEditable());
    QStringList texts;
    for (int i = 0; i < scope()->count(); ++i)
        texts << scope()->itemText(i);
    EXPECT_EQ(texts, QStringList({"Domain mit Subdomains", "nur diese Domain", "genaue Adresse"}));
    auto *label = child<QLabel>("lblAdressvergleich");
    EXPECT_EQ(label->text(), QStringLiteral("&Adressvergleich"));
    EXPECT_EQ(label->buddy(), scope());
    auto *note = child<QLabel>("lblAdressvergleichHinweis");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Gilt für die Suchmaschinen Ihrer eigenen suchmaschinen.ini; die "
                                           "eingebauten vergleichen die Adresse wie bisher als Text."));
    // The access key reaches the list from the first field.
    QTest::keyClick(proxy(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(scope()->hasFocus());
}

TEST_F(SettingsDialog, OkStoresTheAddressComparisonAndWritesItOnlyWhenNotTheDefault)
{
    const struct {
        int entry;
        AddressScope scope;
        const char *line; // after the port's
    } rows[] = {
        {1, AddressScope::DomainOnly, "NurDomain\r\n"},
        {2, AddressScope::ExactAddress, "GenaueAdresse\r\n"},
        {0, AddressScope::DomainWithSubdomains, ""},
    };
    for (const auto &row : rows) {
        open();
        // Chosen as a user does, from the keyboard.
        scope()->setFocus(Qt::TabFocusReason);
        for (int i = scope()->currentIndex(); i < row.entry; ++i)
            QTest::keyClick(scope(), Qt::Key_Down);
        for (int i = scope()->currentIndex(); i > row.entry; --i)
            QTest::keyClick(scope(), Qt::Key_Up);
        ASSERT_EQ(scope()->currentIndex(), row.entry);
        ok()->click();
        EXPECT_EQ(state.MatchScope, row.scope) << row.entry;
        EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "6000000\r\nproxy.local\r\n8080\r\n" + row.line);

        // The next start reads it, and the dialog opens with it.
        RunState next;
        LoadOptions(next, showInMessageBox);
        EXPECT_EQ(next.MatchScope, row.scope) << row.entry;
        frmEinstellungen again(next);
        auto *list = again.findChild<QComboBox *>(QStringLiteral("comboAdressvergleich"));
        EXPECT_EQ(list->currentIndex(), row.entry);
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SettingsDialog, PreselectsTheEntryOfTheTimeout)
{
    const struct {
        std::int32_t timeout;
        // The last two rows, 1234567 and 0, match no entry and fall back to index 2, which stands
        // for 4000000. That is not the program default of 6000000 at index 3.
        int entry;
    } rows[] = {{1000000, 0}, {2000000, 1}, {4000000, 2}, {6000000, 3}, {8000000, 4}, {1234567, 2}, {0, 2}};
    for (const auto &row : rows) {
        state.SockTimeOut = row.timeout;
        frmEinstellungen fresh(state);
        EXPECT_EQ(fresh.findChild<QComboBox *>(QStringLiteral("comboTimeout"))->currentIndex(), row.entry)
            << row.timeout;
    }
    state.SockTimeOut = 6000000;
    frmEinstellungen defaults(state);
    EXPECT_EQ(defaults.findChild<QComboBox *>(QStringLiteral("comboTimeout"))->currentText(),
              QStringLiteral("lang (Modem)"));
}

TEST_F(SettingsDialog, OkWithAnUnknownTimeoutStoresTheFallbackEntry)
{
    // The file format accepts such a number, but the list has no entry for it. OK stores the
    // selected entry, so 1234567 turns into 4000000 in memory and on disk even though the user
    // changed nothing.
    state.SockTimeOut = 1234567;
    open();
    EXPECT_EQ(combo()->currentText(), QStringLiteral("normal (ISDN)"));
    ok()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(state.SockTimeOut, 4000000);
    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "4000000\r\nproxy.local\r\n8080\r\n");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SettingsDialog, OkRewritesAHandEditedFileInTheFourLineForm)
{
    writeFile(OptionsFile::path(), "#own\n8000000\n#c\nhost.a\n81\nextra\n#more\n");
    // Has to come before open(), otherwise the boxes would show the values from SetUp and OK would
    // write proxy.local over host.a.
    LoadOptions(state, showInMessageBox);
    open();
    ok()->click();
    // The user's own comments, the surplus line and the LF line ends are gone: a save builds the
    // file anew from the three values and does not edit the old text.
    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "8000000\r\nhost.a\r\n81\r\n");
    EXPECT_EQ(state.SockTimeOut, 8000000);
    EXPECT_EQ(state.ProxyServer, QStringLiteral("host.a"));
    EXPECT_EQ(state.ProxyPort, QStringLiteral("81"));
}

TEST_F(SettingsDialog, OkStoresEditedValuesAndWritesTheCodePage)
{
    open();
    // Typing replaces the selected host; QTest types ASCII only, so the umlaut is sent by hand.
    QTest::keyClicks(proxy(), QStringLiteral("m"));
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QStringLiteral(u"\u00fc"));
    // sendEvent delivers the key before it returns, so the umlaut lands between the "m" and the
    // "ller" typed around it.
    QApplication::sendEvent(proxy(), &umlaut);
    QTest::keyClicks(proxy(), QStringLiteral("ller-proxy"));
    // Tab moves to the port and selects its text, so the digits typed next replace 8080 instead of
    // being added to it.
    QTest::keyClick(proxy(), Qt::Key_Tab);
    QTest::keyClicks(port(), QStringLiteral("3128"));
    combo()->setCurrentIndex(0);
    ok()->click();
    EXPECT_EQ(state.ProxyServer, QStringLiteral(u"m\u00fcller-proxy"));
    EXPECT_EQ(state.ProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(state.SockTimeOut, 1000000);
    // The umlaut is the single byte FC on disk. The literal can go on with "ller" because l is no
    // hexadecimal digit and ends the escape.
    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "1000000\r\nm\xfcller-proxy\r\n3128\r\n");
}

// Blanks typed around the host and the port are no part of them, on disk nor in the next run.
TEST(SettingsMenu, BlanksAroundHostAndPortAreLeftOutAndTheProxyWorks)
{
    RunRig rig;
    const RefusingPort refusing;
    rig.window.show();
    rig.net.mapToLoopback("proxy.one");
    rig.net.setDirectPort(refusing.port());
    const QByteArray port = QByteArray::number(rig.server.port());
    // trigger() does not return until the modal dialog is closed, so the input is queued first and
    // runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<frmEinstellungen *>(QApplication::activeModalWidget());
        // If no settings dialog came up, nothing is typed and the checks after trigger() report
        // the unchanged values.
        if (!dialog)
            return;
        auto *proxy = dialog->findChild<QLineEdit *>(QStringLiteral("txtProxy"));
        auto *portBox = dialog->findChild<QLineEdit *>(QStringLiteral("txtPort"));
        proxy->clear();
        QTest::keyClicks(proxy, QStringLiteral(" proxy.one "));
        portBox->clear();
        QTest::keyClicks(portBox, QStringLiteral(" ") + QString::fromLatin1(port) + QStringLiteral(" "));
        QTest::keyClick(portBox, Qt::Key_Tab);
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    rig.window.findChild<QAction *>(QStringLiteral("mnuEinstellungen"))->trigger();
    EXPECT_EQ(rig.state.ProxyServer, QStringLiteral("proxy.one"));
    EXPECT_EQ(rig.state.ProxyPort, QString::fromLatin1(port));
    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "6000000\r\nproxy.one\r\n" + port + "\r\n");

    rig.prepare(QStringLiteral("abc"), QStringLiteral("ok"), 1, {2});
    rig.clickStart();
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    // A direct connection would end at the refusing port, so a request arriving at this server
    // came by way of the trimmed proxy name and port.
    ASSERT_EQ(rig.server.requests().size(), 1u);
    EXPECT_TRUE(rig.server.requests()[0].startsWith("GET http://www.google.de/"));

    // What an older program wrote with the blanks is read without them.
    writeFile(OptionsFile::path(), kHeader + "6000000\r\n proxy.one \r\n " + port + " \r\n");
    LoadOptions(rig.state, showInMessageBox);
    EXPECT_EQ(rig.state.ProxyServer, QStringLiteral("proxy.one"));
    EXPECT_EQ(rig.state.ProxyPort, QString::fromLatin1(port));
}

TEST_F(SettingsDialog, TabIntoThePortSelectsItsText)
{
    open();
    // Moves by keyboard on purpose: Qt selects the text of a line edit that gets the focus through
    // Tab, which setFocus() without a reason would not do.
    QTest::keyClick(proxy(), Qt::Key_Tab);
    ASSERT_TRUE(port()->hasFocus());
    EXPECT_EQ(port()->selectedText(), QStringLiteral("8080"));
    QTest::keyClicks(port(), QStringLiteral("3128"));
    EXPECT_EQ(port()->text(), QStringLiteral("3128"));
}

TEST_F(SettingsDialog, CancelAndTheCloseBoxChangeNothing)
{
    const QByteArray file = kHeader + "6000000\r\nproxy.local\r\n8080\r\n";
    for (const bool closeBox : {false, true}) {
        writeFile(OptionsFile::path(), file);
        open();
        QTest::keyClicks(proxy(), QStringLiteral("other"));
        port()->setText(QStringLiteral("1"));
        combo()->setCurrentIndex(0);
        scope()->setCurrentIndex(2);
        if (closeBox)
            dialog->close();
        else
            cancel()->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << closeBox;
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(state.SockTimeOut, 6000000);
        EXPECT_EQ(state.ProxyServer, QStringLiteral("proxy.local"));
        EXPECT_EQ(state.ProxyPort, QStringLiteral("8080"));
        EXPECT_EQ(state.MatchScope, AddressScope::DomainWithSubdomains);
        EXPECT_EQ(readFile(OptionsFile::path()), file);
    }
}

TEST_F(SettingsDialog, EnterAndEscapeDoNothing)
{
    open();
    const char *focusOn[] = {"txtProxy", "txtPort", "comboTimeout", "comboAdressvergleich", "OKButton", "CancelButton"};
    for (const char *name : focusOn) {
        QWidget *target = child<QWidget>(name);
        target->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << name;
    }
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_FALSE(QFile::exists(OptionsFile::path()));
    EXPECT_EQ(state.SockTimeOut, 6000000);
}

TEST_F(SettingsDialog, OkInAFolderThatTakesNoFileKeepsTheSettingsAndSaysSo)
{
    const QString blocker = seams.folder() + QStringLiteral("/blocker");
    writeFile(blocker, "x");
    // A folder below a regular file cannot be created, not even by root, so the save is bound to
    // fail.
    const ProgramFolderOverride programFolder(blocker + QStringLiteral("/sub"));
    open();
    port()->setText(QStringLiteral("3128"));
    combo()->setCurrentIndex(1);
    ok()->click();
    // The new values stay in force for this run although they could not be stored, and the dialog
    // closes after the message instead of holding the user back.
    EXPECT_EQ(state.ProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(state.SockTimeOut, 2000000);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, SettingsText::SaveFailed);
    EXPECT_EQ(seams.messages[0].title, AppInfo::AppTitle);
    EXPECT_FALSE(dialog->isVisible());
}

TEST(SettingsMenu, OpensTheDialogModallyAndTheNewProxyIsInForce)
{
    RunRig rig;
    frmZLV &window = rig.window;
    window.show();
    // Only the proxy leads to the server: a direct connection would be refused.
    rig.net.mapToLoopback("proxy.one");
    rig.net.mapToLoopback("proxy.two");
    const RefusingPort refusing;
    // Connections that bypass the proxy are sent to a port that refuses them, so they cannot reach
    // the test server by accident.
    rig.net.setDirectPort(refusing.port());
    const QString port = QString::number(rig.server.port());
    auto *menuEntry = window.findChild<QAction *>(QStringLiteral("mnuEinstellungen"));
    ASSERT_NE(menuEntry, nullptr);

    // The queued input gives up silently when it finds no dialog, so the count is what proves that
    // it really ran.
    int openings = 0;
    QString shownHost;
    // Queues one round of input and must be called before the menu entry is triggered. The host is
    // captured by value because the parameter is gone by the time the timer fires; the other
    // variables live in the test body and can be captured by reference.
    auto answer = [&](const QString &host) {
        // Runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&, host] {
            auto *dialog = qobject_cast<frmEinstellungen *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++openings;
            auto *proxy = dialog->findChild<QLineEdit *>(QStringLiteral("txtProxy"));
            // Read before the box is overwritten, so the second opening can show what the first OK
            // left behind.
            shownHost = proxy->text();
            proxy->setText(host);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtPort"))->setText(port);
            dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
    };

    answer(QStringLiteral("proxy.one"));
    menuEntry->trigger();
    EXPECT_EQ(openings, 1);

    // Opened afresh: it shows what the last OK stored.
    answer(QStringLiteral("proxy.two"));
    menuEntry->trigger();
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(shownHost, QStringLiteral("proxy.one"));
    EXPECT_EQ(readFile(OptionsFile::path()), kHeader + "6000000\r\nproxy.two\r\n" + port.toLatin1() + "\r\n");
    EXPECT_TRUE(rig.seams.messages.empty());
    // The dialog is gone as the active modal window, so the main window can take the click on
    // start that follows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next run asks the proxy for the engine's page by its full address.
    rig.net.mapUnresolvable("proxy.one");
    rig.setQuery(QStringLiteral("abc"));
    rig.setPages(1);
    rig.tickOnly({2});
    rig.clickStart();
    const std::vector<QByteArray> requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The full address in the request line is the form a client uses towards a proxy; sent
    // directly, it would normally be just the path. The Host header names the engine too, not the
    // proxy.
    EXPECT_TRUE(requests[0].startsWith("GET http://www.google.de/")) << requests[0].constData();
    EXPECT_TRUE(requests[0].contains("\r\nHost: www.google.de\r\n")) << requests[0].constData();
}

} // namespace
