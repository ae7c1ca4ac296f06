#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

const QByteArray kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n";
// Straight to the host, the request line holds the path alone and Proxy-Connection is sent;
// kProxyRequest has the full URL and leaves that header out.
const QByteArray kDirectRequest = "GET /search?q=abc&hl=de&csr= HTTP/1.0\r\n"
                                  "Host: www.google.de\r\n"
                                  + kUserAgentLine + "Proxy-Connection: Keep-Alive\r\n\r\n";
const QByteArray kProxyRequest = "GET http://www.google.de/search?q=abc&hl=de&csr= HTTP/1.0\r\n"
                                 "Host: www.google.de\r\n"
                                 + kUserAgentLine + "\r\n";

Sockets::Address v6Loopback()
{
    return *Sockets::Address::fromText("::1");
}

Sockets::Address v4Loopback()
{
    return *Sockets::Address::fromText("127.0.0.1");
}

void expectNothingLeftOpen()
{
    // EXPECT and not ASSERT: a fatal check would leave this helper but not the calling test, and
    // would hide the second count.
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

struct OnlyIpv6Case : NamedRow {
    const char *proxy; // empty: direct, the search host having only ::1
};

struct ServerOnlyOnIpv6 : ::testing::TestWithParam<OnlyIpv6Case> {};

// The server listens on ::1 alone: a cell is green only when the connection went there.
TEST_P(ServerOnlyOnIpv6, RequestArrivesWholeAndTheCellTurnsGreen)
{
    const OnlyIpv6Case &c = GetParam();
    RunRig rig({}, HttpTestServer::Loopback::IPv6);
    rig.prepare(QStringLiteral("abc"), QStringLiteral("ok"), 1, {2});
    const bool viaProxy = c.proxy[0] != '\0';
    if (viaProxy)
        rig.throughProxyOnly(QString::fromLatin1(c.proxy));
    else
        rig.net.mapTo("www.google.de", {v6Loopback()});
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    const auto requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], viaProxy ? kProxyRequest : kDirectRequest);
    expectNothingLeftOpen();
}

INSTANTIATE_TEST_SUITE_P(Hosts, ServerOnlyOnIpv6,
                         ::testing::Values(OnlyIpv6Case{"ProxyLiteral", "::1"},
                                           OnlyIpv6Case{"ProxyLiteralInBrackets", "[::1]"},
                                           OnlyIpv6Case{"SearchHostWithOnlyAnIpv6Address", ""}),
                         RowName());

HttpTestServer::Handler answering(const QByteArray &body)
{
    // The lambda holds its own copy of body, because the server calls it after this function has
    // returned.
    return [body](const QByteArray &) { return HttpTestServer::Reply{HttpTestServer::okResponse(body)}; };
}

struct OrderCase : NamedRow {
    std::vector<Sockets::Address> addresses; // of the search host, in the resolver's order
    bool v6Listens;                          // a server on ::1 answering "sechs", else refused
    bool v4Listens;                          // one on 127.0.0.1 and the same port answering "vier"
    const char *body;                        // the page the job gets, or empty when it fails
};

struct ResolverOrder : ::testing::TestWithParam<OrderCase> {};

TEST_P(ResolverOrder, TheFirstAddressThatConnectsServesTheJob)
{
    const OrderCase &c = GetParam();
    // The port is this test's on both families: where no server of its own listens, the port
    // refuses, and no other process's server can answer in its place.
    PortOnBothLoopbacks both;
    ASSERT_NE(both.port(), 0);
    const std::uint16_t port = both.port();
    std::unique_ptr<HttpTestServer> v6;
    std::unique_ptr<HttpTestServer> v4;
    if (c.v6Listens)
        v6 = std::make_unique<HttpTestServer>(answering("sechs"), std::move(both.v6));
    if (c.v4Listens)
        v4 = std::make_unique<HttpTestServer>(answering("vier"), std::move(both.v4));

    RunRig rig;
    rig.prepare(QStringLiteral("abc"), QStringLiteral("sechs"), 1, {2});
    rig.net.setDirectPort(port);
    rig.net.mapTo("www.google.de", c.addresses);
    rig.clickStart();

    if (c.body[0] != '\0') {
        EXPECT_EQ(rig.state.JobResult(1), HttpTestServer::okResponse(c.body));
    } else {
        EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
        EXPECT_EQ(rig.state.jobFailure(1), JobFailure::ConnectRefused);
        EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
        EXPECT_EQ(rig.window.grid().cellTip(rig.state.EngineRow[2], 1),
                  QStringLiteral("Google.de, Seite 1: Verbindung abgelehnt"));
    }
    // Only the server that answered saw a request.
    EXPECT_EQ(v6 ? v6->connectionCount() : 0, QByteArray(c.body) == "sechs" ? 1 : 0);
    EXPECT_EQ(v4 ? v4->connectionCount() : 0, QByteArray(c.body) == "vier" ? 1 : 0);
    expectNothingLeftOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ResolverOrder,
    ::testing::Values(OrderCase{"Ipv6First", {v6Loopback(), v4Loopback()}, true, true, "sechs"},
                      OrderCase{"Ipv4First", {v4Loopback(), v6Loopback()}, true, true, "vier"},
                      OrderCase{"Ipv6RefusedThenIpv4", {v6Loopback(), v4Loopback()}, false, true, "vier"},
                      OrderCase{"Ipv4RefusedThenIpv6", {v4Loopback(), v6Loopback()}, true, false, "sechs"},
                      OrderCase{"AllRefused", {v6Loopback(), v4Loopback()}, false, false, ""}),
    RowName());

} // namespace
