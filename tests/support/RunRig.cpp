#include "support/RunRig.h"

#include "shell/frmZLVTesting.h"
#include "support/EngineBoxes.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

RunRig::RunRig(HttpTestServer::Handler handler, HttpTestServer::Loopback serverOn)
    : RunRig(std::move(handler), {}, serverOn)
{
}

RunRig::RunRig(HttpTestServer::Handler handler, const std::function<void(const QString &folder)> &beforeStart,
               HttpTestServer::Loopback serverOn)
    : folderReady((beforeStart ? beforeStart(seams.folder()) : void(), true))
    , server(std::move(handler), serverOn)
    , net(server.port())
    , state(frmZLVTesting::runState(window))
{
    net.mapEngineHosts(state);
    // The first start's options message is not part of any run, and the update check has
    // tests of its own: runs here start with it done.
    seams.messages.clear();
    state.UpdateChecked = 1;
}

void RunRig::setQuery(const QString &text)
{
    window.findChild<QLineEdit *>(QStringLiteral("txtQuery"))->setText(text);
}

void RunRig::setAddress(const QString &text)
{
    window.findChild<QLineEdit *>(QStringLiteral("txtURL"))->setText(text);
}

void RunRig::setPages(int pages)
{
    // The list index starts at 0, so 3 pages select index 2.
    window.findChild<QComboBox *>(QStringLiteral("comboAnzSeiten"))->setCurrentIndex(pages - 1);
}

void RunRig::tickOnly(std::initializer_list<int> engines)
{
    // All boxes are cleared first, so ticks from the window's start or an earlier call do not
    // survive.
    for (int e = 1; e <= kEngineCount; ++e)
        window.findChild<QCheckBox *>(engineBoxName(e))->setChecked(false);
    for (int e : engines)
        window.findChild<QCheckBox *>(engineBoxName(e))->setChecked(true);
}

void RunRig::prepare(const QString &query, const QString &address, int pages, std::initializer_list<int> engines)
{
    setQuery(query);
    setAddress(address);
    setPages(pages);
    tickOnly(engines);
}

void RunRig::clickStart()
{
    // click() runs the connected slots before it returns; the two waits after it cover work that
    // outlasts them, up to 60 and 10 seconds.
    window.findChild<QPushButton *>(QStringLiteral("butStart"))->click();
    // The result links of the last large answers may still be read between events.
    pumpUntil([this] { return !frmZLVTesting::runDriver(window).takingLinks(); }, 60000);
    // Then the run is kept, on the writer's thread.
    frmZLVTesting::history(window).finish(10000);
}

void RunRig::throughProxyOnly(const QString &proxy)
{
    net.mapUnresolvable("www.google.de");
    if (!Sockets::Address::fromText(proxy.toLatin1()) && !proxy.startsWith(QLatin1Char('[')))
        net.mapToLoopback(proxy.toLatin1());
    // The refusing socket is kept in the member because its port is held only while the object
    // lives.
    net.setDirectPort(refusedDirect.emplace().port());
    state.ProxyServer = proxy;
    state.ProxyPort = QString::number(server.port());
}

void RunRig::clickStop()
{
    window.findChild<QPushButton *>(QStringLiteral("butStop"))->click();
}

std::optional<std::uint32_t> RunRig::cellColor(int engine, int page)
{
    // The grid row comes from the state's engine-to-row table, as an engine's number need not be
    // its row; the page is the column.
    return window.grid().cellBackColor(state.EngineRow[engine], page);
}

int RunRig::messageCount(const QString &text) const
{
    int count = 0;
    // Counts exact matches of the whole text, not messages that merely contain it.
    for (const MsgBox::Request &request : seams.messages)
        count += request.text == text ? 1 : 0;
    return count;
}
