#include "model/RunState.h"
#include "run/JobTable.h"
#include "settings/frmSuchmaschinen.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/EngineBoxes.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Spoken.h"
#include "support/TestCertificates.h"
#include "support/TestFiles.h"
#include "support/TlsTestServer.h"
#include "support/TunnelProxy.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const QByteArray kOptions = QByteArrayLiteral("# ZLV Tavolin\r\n6000000\r\n\r\n\r\n");

// Engine 1 wants UTF-8, engine 2 Windows-1252 and asks page 2 of another host; engine 3 keeps its built-in row.
const QByteArray kOwnRows = QByteArrayLiteral("# eigene Suchmaschinen\r\n"
                                              "[Suchmaschine 1]\r\n"
                                              "Name=Eigene Suche\r\n"
                                              "Zeichensatz=UTF-8\r\n"
                                              "Seite1=http://utf.example/suche?q=##query##&seite=1\r\n"
                                              "Seite2=http://utf.example/suche?q=##query##&seite=2\r\n"
                                              "\r\n"
                                              "[Suchmaschine 2]\n"
                                              "Zeichensatz=Windows-1252\n"
                                              "Seite1=http://latin.example/find/##query##/1\n"
                                              "Seite2=http://andere.example/find/##query##/2\n");

// Handed to RunRig as the callback that fills the settings folder. The rows mix both line endings,
// and section 2 has no Name line, so engine 2 keeps the name Google.de while its addresses change.
void writeOwnRows(const QString &folder)
{
    writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
    writeFile(folder + QStringLiteral("/suchmaschinen.ini"), kOwnRows);
}

// The request line and the Host line, which say where a request went.
QByteArray whereTo(const QByteArray &request)
{
    // The match begins at the line break before Host, so the search for the line's end starts two
    // bytes later, and the last + 2 keeps the closing line break. Without a Host line the index is
    // -1 and only the request line is returned.
    const qsizetype hostLine = request.indexOf("\r\nHost: ");
    return request.left(request.indexOf("\r\n", hostLine + 2) + 2);
}

TEST(OwnEnginesRun, RequestsGoToTheRowsAddressesWithTheTermInTheirCharacterSet)
{
    // Each request gets the same page, which contains the wanted address, so every cell should end
    // up green.
    RunRig rig({[](const QByteArray &) {
                   return HttpTestServer::Reply{HttpTestServer::okResponse("<html>www.meine-seite.de</html>")};
               }},
               writeOwnRows);
    // The rows are already loaded once the rig is built, before any run; EngineHost holds the host
    // of page 1, not andere.example.
    EXPECT_EQ(rig.state.EngineHost[1], QStringLiteral("utf.example"));
    EXPECT_EQ(rig.state.EngineHost[2], QStringLiteral("latin.example"));
    // RunRig maps each engine's host of page 1; the second host of engine 2 is the test's own.
    rig.net.mapToLoopback("andere.example");
    EXPECT_EQ(rig.window.findChild<QCheckBox *>(engineBoxName(1))->text(), QStringLiteral("Eigene Suche"));

    // The umlaut tells the character sets apart: it becomes %C3%B6 in UTF-8 and %F6 in
    // Windows-1252.
    rig.prepare(QStringLiteral(u"gartenm\u00f6bel"), QStringLiteral("www.meine-seite.de"), 2, {1, 2, 3});
    rig.clickStart();

    std::vector<QByteArray> seen;
    for (const QByteArray &request : rig.server.requests())
        seen.push_back(whereTo(request));
    // Both lists are sorted, so the comparison covers which requests arrived and how often, but
    // not their order.
    std::sort(seen.begin(), seen.end());
    // Three engines with two pages make six requests. The literals for engine 3 are split after
    // \xf6 because b and e are hex digits and would otherwise be read as part of the escape.
    std::vector<QByteArray> expected = {
        "GET /suche?q=gartenm%C3%B6bel&seite=1 HTTP/1.0\r\nHost: utf.example\r\n",
        "GET /suche?q=gartenm%C3%B6bel&seite=2 HTTP/1.0\r\nHost: utf.example\r\n",
        "GET /find/gartenm%F6bel/1 HTTP/1.0\r\nHost: latin.example\r\n",
        "GET /find/gartenm%F6bel/2 HTTP/1.0\r\nHost: andere.example\r\n",
        // The built-in row sends the term as it always did: the umlaut as one raw byte.
        "GET /fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=gartenm\xf6"
        "bel&submit2=suchen&what=german_web HTTP/1.0\r\nHost: www.fireball.de\r\n",
        "GET /fcgi/query.fcg?action=query&pg=express&fmt=d&r=&q=gartenm\xf6"
        "bel&stq=11&d0=&d1=&what=german_web&qe=&qb=&hq=&dmn=alle HTTP/1.0\r\nHost: www.fireball.de\r\n",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);

    FlexGrid &grid = rig.window.grid();
    EXPECT_EQ(grid.textAt(1, 0), QStringLiteral("Eigene Suche"));
    EXPECT_EQ(grid.textAt(2, 0), QStringLiteral("Google.de"));
    EXPECT_EQ(grid.textAt(3, 0), QStringLiteral("Fireball.de"));
    for (int e = 1; e <= 3; ++e) {
        for (int p = 1; p <= 2; ++p)
            EXPECT_EQ(rig.cellColor(e, p), std::optional<std::uint32_t>(CellColor::Green)) << e << "/" << p;
    }
    EXPECT_TRUE(grid.cellTip(1, 2).startsWith(QStringLiteral("Eigene Suche, Seite 2: ")));

    // A new name takes the grid's row and the cells' tool tips of the last run at once.
    QTimer::singleShot(0, [] {
        // Queued before the menu action, because the modal dialog holds up trigger() until it
        // closes; the timer fires inside the dialog's own event loop. If no such dialog is open,
        // nothing is renamed and the checks below fail.
        auto *dialog = qobject_cast<frmSuchmaschinen *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>(QStringLiteral("txtName1"))->setText(QStringLiteral("Umbenannt"));
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    rig.window.findChild<QAction *>(QStringLiteral("mnuSuchmaschinen"))->trigger();
    // No new run is started here, so the grid must take the new name over by itself. Row 2 and the
    // green cell show that the other names and the results stay.
    EXPECT_EQ(grid.textAt(1, 0), QStringLiteral("Umbenannt"));
    EXPECT_EQ(grid.textAt(2, 0), QStringLiteral("Google.de"));
    EXPECT_TRUE(grid.cellTip(1, 2).startsWith(QStringLiteral("Umbenannt, Seite 2: ")));
    EXPECT_EQ(rig.cellColor(1, 2), std::optional<std::uint32_t>(CellColor::Green));
    EXPECT_EQ(rig.window.findChild<QCheckBox *>(engineBoxName(1))->text(), QStringLiteral("Umbenannt"));
}

// Each row reads its page in its own character set and looks for the address in it: a UTF-8
// page on a UTF-8 row, a Windows-1252 page on the others. A Windows-1252 row cannot send
// every letter: each of its cells names those it sent as "?".
TEST(OwnEnginesRun, EachRowFindsTheAddressInItsCharacterSetAndNamesTheLettersItCouldNotSend)
{
    RunRig rig({[](const QByteArray &request) {
                   const bool utf8 = request.contains("\r\nHost: utf.example\r\n");
                   return HttpTestServer::Reply{
                       HttpTestServer::okResponse(utf8 ? "<a href=\"http://www.m\xc3\xbcller.de/\">M\xc3\xbcller</a>"
                                                       : "<a href=\"http://www.m\xfcller.de/\">M\xfcller</a>")};
               }},
               writeOwnRows);
    rig.prepare(QStringLiteral(u"Łódź"), QStringLiteral(u"http://www.müller.de/"), 1, {1, 2, 3});
    rig.clickStart();

    std::vector<QByteArray> seen;
    for (const QByteArray &request : rig.server.requests())
        seen.push_back(whereTo(request));
    std::sort(seen.begin(), seen.end());
    std::vector<QByteArray> expected = {
        "GET /suche?q=%C5%81%C3%B3d%C5%BA&seite=1 HTTP/1.0\r\nHost: utf.example\r\n",
        "GET /find/%3F%F3d%3F/1 HTTP/1.0\r\nHost: latin.example\r\n",
        "GET /fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=?\xf3"
        "d?&submit2=suchen&what=german_web HTTP/1.0\r\nHost: www.fireball.de\r\n",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);

    FlexGrid &grid = rig.window.grid();
    const std::string found = ", Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.müller.de/\n"
                              "1 Ergebnis auf der Seite";
    const std::string unsent = "\n„Ł“, „ź“ nicht im Zeichensatz Windows-1252, als „?“ gesendet";
    const std::string words[] = {"Eigene Suche" + found, "Google.de" + found + unsent, "Fireball.de" + found + unsent};
    for (int e = 1; e <= 3; ++e) {
        EXPECT_EQ(rig.cellColor(e, 1), Drawn::Green) << "engine " << e;
        EXPECT_EQ(spoken(grid, rig.state.EngineRow[size_t(e)], 1), words[e - 1]);
        EXPECT_EQ(grid.cellTip(rig.state.EngineRow[size_t(e)], 1).toStdString(), words[e - 1]);
    }
}

// A results page of the HTML-only kind: every result a redirect through the domain above the
// row's host, the address in the page only percent-encoded and as words without "http://".
const QByteArray kRedirectingResults = QByteArrayLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>gartenm\xc3\xb6"
    "bel</title></head><body>\n"
    "<form action=\"/html/\" method=\"post\"><input name=\"q\" value=\"gartenm\xc3\xb6"
    "bel\"></form>\n"
    "<div class=\"result results_links web-result\"><h2 class=\"result__title\">"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.eins.de%2Fgarten%2F&amp;"
    "rut=5f1a\">Eins</a></h2>"
    "<a class=\"result__snippet\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.eins.de%2Fgarten%2F&amp;rut=5f1a\">"
    "Sch\xc3\xb6ne M\xc3\xb6"
    "bel</a>"
    "<a class=\"result__url\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.eins.de%2Fgarten%2F&amp;rut=5f1a\">"
    "www.eins.de/garten/</a></div>\n"
    "<div class=\"result results_links web-result\"><h2 class=\"result__title\">"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"//example/l/?uddg=http%3A%2F%2Fwww.kunde.de%2Fangebote%2F&amp;"
    "rut=77c0\">Kunde</a></h2>"
    "<a class=\"result__url\" href=\"//example/l/?uddg=http%3A%2F%2Fwww.kunde.de%2Fangebote%2F&amp;rut=77c0\">"
    "www.kunde.de/angebote/</a></div>\n"
    "<div class=\"result results_links web-result\"><h2 class=\"result__title\">"
    "<a rel=\"nofollow\" class=\"result__a\" href=\"//example/l/?uddg=https%3A%2F%2Fwww.zwei.de%2F&amp;"
    "rut=90d2\">Zwei</a></h2></div>\n"
    "<div class=\"nav-link\"><form action=\"/html/\" method=\"post\"><input type=\"submit\" value=\"Weiter\">"
    "</form></div><a href=\"//example/feedback\">Feedback</a><a href=\"/html/?q=x&amp;kl=de-de\">Region</a>\n"
    "</body></html>\n");

TEST(OwnEnginesRun, AResultsPageThatRedirectsThroughTheParentDomainFindsTheAddressInItsLinks)
{
    ASSERT_FALSE(kRedirectingResults.contains("http://"));
    RunRig rig(
        {[](const QByteArray &) { return HttpTestServer::Reply{HttpTestServer::okResponse(kRedirectingResults)}; }},
        [](const QString &folder) {
            writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
            writeFile(folder + QStringLiteral("/suchmaschinen.ini"),
                      "[Suchmaschine 1]\nName=Nur HTML\nZeichensatz=UTF-8\n"
                      "Seite1=http://html.example/html/?q=##query##\n");
        });
    rig.prepare(QStringLiteral(u"gartenmöbel"), QStringLiteral("http://www.kunde.de/"), 1, {1});
    rig.clickStart();

    FlexGrid &grid = rig.window.grid();
    const std::string kunde =
        "Nur HTML, Seite 1: Adresse gefunden, Platz 2 (insgesamt 2): http://www.kunde.de/angebote/\n"
        "3 Ergebnisse auf der Seite";
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(spoken(grid, 1, 1), kunde);
    // The field's first text finds the first result link of that scheme.
    rig.setAddress(QStringLiteral("http://"));
    rig.window.PaintGrid();
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(spoken(grid, 1, 1), kunde);
    rig.setAddress(QStringLiteral("https://www.zwei.de/"));
    rig.window.PaintGrid();
    EXPECT_EQ(spoken(grid, 1, 1), "Nur HTML, Seite 1: Adresse gefunden, Platz 3 (insgesamt 3): https://www.zwei.de/\n"
                                  "3 Ergebnisse auf der Seite");
}

// A row of the file with an https:// address is asked over TLS, with the term in its
// character set, and the certificate is checked against the row's host.
TEST(OwnEnginesRun, AnHttpsRowIsAskedOverTls)
{
    // Needs a name although it isn't used again: a temporary would be gone at the end of the
    // statement. As the first local it also outlives the server and the rig.
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({"tls.example"}));
    server.setReply({HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">")});
    // The row can only be put together once the server exists, since its port goes into the
    // address.
    const QByteArray row = "[Suchmaschine 4]\nName=Sicher\nZeichensatz=UTF-8\nSeite1=https://tls.example:"
                           + QByteArray::number(server.port()) + "/s?q=##query##&n=1\n";
    // The lambda holds row by reference, which works because row is declared before the rig and
    // outlives it.
    RunRig rig({}, [&row](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
        writeFile(folder + QStringLiteral("/suchmaschinen.ini"), row);
    });
    // Only the connection is redirected; the name sent in the handshake is still tls.example, the
    // one the certificate was issued for.
    rig.net.mapToLoopback("tls.example");
    rig.prepare(QStringLiteral(u"gartenm\u00f6bel"), QStringLiteral("www.kunde.de"), 1, {4});
    rig.clickStart();

    // The server's records are read only after it has served the connection; otherwise the list
    // could still be incomplete.
    ASSERT_TRUE(server.waitUntilServed(1));
    const auto seen = server.connections();
    // One engine and one page mean exactly one connection. The assertion also guards the seen[0]
    // accesses below.
    ASSERT_EQ(seen.size(), 1u);
    // The handshake carries the bare host name, while the Host line includes the port because it
    // isn't the default one.
    EXPECT_EQ(seen[0].serverName, QByteArray("tls.example"));
    EXPECT_TRUE(seen[0].request.startsWith(
        "GET /s?q=gartenm%C3%B6bel&n=1 HTTP/1.0\r\nHost: tls.example:" + QByteArray::number(server.port()) + "\r\n"))
        << seen[0].request.toStdString();
    // cellColor takes the engine number, but cellTip takes the grid row: engine 4 is the only one
    // enabled and therefore sits in row 1.
    EXPECT_EQ(rig.cellColor(4, 1), Drawn::Green);
    EXPECT_EQ(rig.window.grid().cellTip(1, 1),
              QStringLiteral("Sicher, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 "
                             "Ergebnis auf der Seite"));
}

// Every request of one run of all eight engines, page 1, for a term with an umlaut, sorted.
std::vector<QByteArray> builtInRun(RunRig &rig)
{
    const std::size_t before = rig.server.requests().size();
    rig.prepare(QStringLiteral(u"gartenm\u00f6bel"), QStringLiteral("www.kunde.de"), 1);
    rig.clickStart();
    const std::vector<QByteArray> all = rig.server.requests();
    std::vector<QByteArray> run(all.begin() + std::ptrdiff_t(before), all.end());
    std::sort(run.begin(), run.end());
    return run;
}

TEST(OwnEnginesRun, BuiltInRowsSendTheSameBytesAfterOkInAnUntouchedDialogAndAfterTheNextStart)
{
    const QByteArray fireball = "GET /fcgi/query.fcg?action=query&pg=express&action=query&pg=express&q=gartenm\xf6"
                                "bel&submit2=suchen&what=german_web HTTP/1.0\r\n"
                                "Host: www.fireball.de\r\n"
                                "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n"
                                "Proxy-Connection: Keep-Alive\r\n"
                                "\r\n";
    std::vector<QByteArray> before;
    QByteArray written;
    {
        RunRig rig;
        before = builtInRun(rig);
        ASSERT_EQ(before.size(), 8u);
        EXPECT_NE(std::find(before.begin(), before.end(), fireball), before.end());

        rig.seams.messages.clear(); // the run's own
        bool pressed = false;
        QTimer::singleShot(0, [&pressed] {
            auto *dialog = qobject_cast<frmSuchmaschinen *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            pressed = true;
            dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        rig.window.findChild<QAction *>(QStringLiteral("mnuSuchmaschinen"))->trigger();
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(rig.seams.messages.empty());
        written = readFile(rig.seams.folder() + QStringLiteral("/suchmaschinen.ini"));
        ASSERT_TRUE(written.contains("\n[Suchmaschine 3]\nName=Fireball.de\nZeichensatz=Windows-1252\n"));
        EXPECT_EQ(builtInRun(rig), before);
    }
    // The next start reads the rows OK wrote.
    RunRig next({}, [&written](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
        writeFile(folder + QStringLiteral("/suchmaschinen.ini"), written);
    });
    EXPECT_EQ(builtInRun(next), before);
}

// Where an address of the file sends its request, seen on the wire: by the engine's server
// and, through a proxy, by the proxy.
enum class Engine {
    None,       // nothing answers: the proxy refuses the tunnel
    DirectPort, // the rig's server at the direct port
    OwnPort,    // a server of the test's own at {port}
    Tls,        // a TLS server at {port} on 127.0.0.1, certificate for tls.example
    TlsOnIpv6,  // a TLS server at {port} on ::1, certificate for ::1
};

struct AddressCase : NamedRow {
    const char *address; // Seite1 of engine 4; {port} is the engine's server's
    Engine engine;
    std::optional<TunnelProxy::Answer> proxy;
    const char *connect;    // the CONNECT line the proxy reads; {port} as above
    const char *request;    // the request line and the Host line the engine reads
    const char *serverName; // what the TLS client names (SNI)
};

struct OwnEngineAddress : ::testing::TestWithParam<AddressCase> {};

TEST_P(OwnEngineAddress, GoesWhereItSaysAndAsksForItsPathAndQuery)
{
    const AddressCase &c = GetParam();
    const TrustTestAuthority trust;
    std::optional<HttpTestServer> ownPort;
    std::optional<TlsTestServer> tls;
    std::optional<TunnelProxy> proxy;
    std::uint16_t port = 0;
    if (c.engine == Engine::OwnPort)
        port = ownPort.emplace().port();
    if (c.engine == Engine::Tls)
        port = tls.emplace(TestCertificates::shared().leaf({"tls.example"})).port();
    if (c.engine == Engine::TlsOnIpv6)
        port = tls.emplace(TestCertificates::shared().leaf({"::1"}), TlsTestServer::Loopback::V6).port();
    if (c.proxy)
        proxy.emplace(*c.proxy);
    const auto withPort = [port](const char *text) {
        return QByteArray(text).replace("{port}", QByteArray::number(port));
    };
    const QByteArray address = withPort(c.address);
    RunRig rig({}, [&address](const QString &folder) {
        writeFile(folder + QStringLiteral("/optionen.ini"), kOptions);
        writeFile(folder + QStringLiteral("/suchmaschinen.ini"),
                  "[Suchmaschine 4]\nName=Eigene\nZeichensatz=UTF-8\nSeite1=" + address + "\n");
    });
    // The file was read without a word: the address is the row's.
    EXPECT_EQ(rig.state.EngineTable[4][2], QString::fromLatin1(address));
    for (const char *name : {"ohne.example", "mit.example", "tls.example", "proxy.test"})
        rig.net.mapToLoopback(name);
    if (proxy) {
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QString::number(proxy->port());
    }
    rig.prepare(QStringLiteral("te st"), QStringLiteral("www.kunde.de"), 1, {4});
    rig.clickStart();

    if (proxy) {
        const auto heads = proxy->heads();
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_EQ(heads[0].left(heads[0].indexOf("\r\n")), withPort(c.connect));
    }
    // Each request with the server that read it.
    std::vector<std::pair<Engine, QByteArray>> seen;
    for (const QByteArray &request : rig.server.requests())
        seen.emplace_back(Engine::DirectPort, whereTo(request));
    if (ownPort) {
        for (const QByteArray &request : ownPort->requests())
            seen.emplace_back(Engine::OwnPort, whereTo(request));
    }
    if (tls) {
        ASSERT_TRUE(tls->waitUntilServed(1));
        for (const TlsTestServer::Connection &connection : tls->connections()) {
            seen.emplace_back(c.engine, whereTo(connection.request));
            EXPECT_EQ(connection.serverName, QByteArray(c.serverName));
        }
    }
    std::vector<std::pair<Engine, QByteArray>> expected;
    if (c.engine != Engine::None)
        expected.emplace_back(c.engine, withPort(c.request));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rig.cellColor(4, 1), c.engine == Engine::None ? Drawn::Red : Drawn::Grey);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, OwnEngineAddress, ::testing::Values(
    AddressCase{"HttpWithoutPath", "http://ohne.example?q=##query##", Engine::DirectPort, std::nullopt, "",
                "GET /?q=te+st HTTP/1.0\r\nHost: ohne.example\r\n", ""},
    AddressCase{"HttpPortWithoutPath", "http://mit.example:{port}?q=##query##&a=b", Engine::OwnPort, std::nullopt, "",
                "GET /?q=te+st&a=b HTTP/1.0\r\nHost: mit.example:{port}\r\n", ""},
    AddressCase{"HttpsPortWithoutPath", "https://tls.example:{port}?q=##query##", Engine::Tls, std::nullopt, "",
                "GET /?q=te+st HTTP/1.0\r\nHost: tls.example:{port}\r\n", "tls.example"},
    AddressCase{"HttpsPortWithoutPathThroughTheProxy", "https://tls.example:{port}?q=##query##", Engine::Tls,
                TunnelProxy::Answer::Open, "CONNECT tls.example:{port} HTTP/1.0",
                "GET /?q=te+st HTTP/1.0\r\nHost: tls.example:{port}\r\n", "tls.example"},
    AddressCase{"Ipv6WithPort", "https://[::1]:{port}/s?q=##query##", Engine::TlsOnIpv6, std::nullopt, "",
                "GET /s?q=te+st HTTP/1.0\r\nHost: [::1]:{port}\r\n", ""},
    AddressCase{"HttpsWithoutPathThroughTheProxy", "https://ohne.example?q=##query##", Engine::None,
                TunnelProxy::Answer::Forbidden, "CONNECT ohne.example:443 HTTP/1.0", "", ""},
    AddressCase{"Ipv6WithoutPortThroughTheProxy", "https://[::1]/s?q=##query##", Engine::None,
                TunnelProxy::Answer::Forbidden, "CONNECT [::1]:443 HTTP/1.0", "", ""}),
    RowName());
// clang-format on

} // namespace
