#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Spoken.h"
#include "support/TestCertificates.h"
#include "support/TlsTestServer.h"
#include "support/TunnelProxy.h"
#include "support/Wait.h"
#include "system/Sockets.h"
#include "system/SocketsTesting.h"
#include "system/TlsSessionTesting.h"
#include "widgets/FlexGrid.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <optional>
#include <string>

namespace {

constexpr char kHost[] = "www.beispiel.de";
const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)";

// Google.de's first page asks the loopback TLS server at port, under the name kHost.
void askOverTls(RunRig &rig, std::uint16_t port)
{
    // Row 2 of the table is Google.de, and its column 2 holds the address of page 1; page p stands
    // in column p + 1. The run replaces ##query## with the search word.
    rig.state.EngineTable[2][2] = QStringLiteral("https://www.beispiel.de:%1/suche?q=##query##").arg(port);
    rig.net.mapToLoopback(kHost);
}

// The request the server must see, byte for byte, directly or through a tunnel. The search word is
// fixed, so a test that uses this must prepare its query with "abc".
QByteArray expectedGet(std::uint16_t port)
{
    return "GET /suche?q=abc HTTP/1.0\r\nHost: www.beispiel.de:" + QByteArray::number(port)
           + "\r\nUser-Agent: " + kUserAgent + "\r\nProxy-Connection: Keep-Alive\r\n\r\n";
}

// Nothing of a run is left: no session, socket, start-up or lookup.
void expectNothingLeft()
{
    EXPECT_EQ(TlsSessionTesting::liveSessionCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

struct CertificateCase : NamedRow {
    QByteArrayList names; // what the server's certificate names
    TestCertificates::Leaf leaf;
    TlsTestServer::Fault fault;
    QByteArray page;
    std::uint32_t color;
    const char *tip; // UTF-8; what the cell says after "Google.de, Seite 1: "
    bool requestArrives;
    bool answerBroken = false; // the request arrived, but the answer failed after its first bytes
};

struct DirectTls : ::testing::TestWithParam<CertificateCase> {};

TEST_P(DirectTls, EndsInItsColourAndSaysWhy)
{
    const CertificateCase &c = GetParam();
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf(c.names, c.leaf));
    server.setReply({HttpTestServer::okResponse(c.page), c.fault});
    RunRig rig;
    // Ten seconds, far above what any row takes: a row left to the time limit fails by its words.
    rig.state.SockTimeOut = 1000000;
    askOverTls(rig, server.port());
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), c.color);
    const std::string tip = std::string("Google.de, Seite 1: ") + c.tip;
    EXPECT_EQ(rig.window.grid().cellTip(1, 1).toStdString(), tip);
    EXPECT_EQ(spoken(rig.window.grid(), 1, 1), tip);
    ASSERT_TRUE(server.waitUntilServed(1));
    const auto seen = server.connections();
    ASSERT_EQ(seen.size(), 1u);
    // A server that resets on the client's hello never reads the name in it.
    if (c.fault != TlsTestServer::Fault::ResetInHandshake) {
        EXPECT_EQ(seen[0].serverName, QByteArray(kHost));
    }
    if (c.requestArrives) {
        EXPECT_EQ(seen[0].request, expectedGet(server.port()));
        EXPECT_EQ(rig.state.JobResult(1),
                  c.answerBroken ? QByteArray("##TIMEOUT##") : HttpTestServer::okResponse(c.page));
    } else {
        // Nothing of the request goes to a server that failed the check.
        EXPECT_TRUE(seen[0].request.isEmpty());
        EXPECT_EQ(rig.state.JobResult(1), QByteArray("##TIMEOUT##"));
    }
    expectNothingLeft();
}

using Leaf = TestCertificates::Leaf;
using Fault = TlsTestServer::Fault;

INSTANTIATE_TEST_SUITE_P(
    Certificates, DirectTls,
    ::testing::Values(
        CertificateCase{{"ValidPageNamesTheAddress"},
                        {kHost},
                        Leaf::Valid,
                        Fault::None,
                        "<a href=\"http://www.kunde.de/\">",
                        Drawn::Green,
                        "Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite",
                        true},
        CertificateCase{{"ValidPageWithoutTheAddress"},
                        {kHost},
                        Leaf::Valid,
                        Fault::None,
                        "<html>andere</html>",
                        Drawn::Grey,
                        "Adresse nicht gefunden\nkeine Ergebnislinks erkannt – vielleicht keine Ergebnisseite "
                        "(Sperre oder Zustimmungsseite?)",
                        true},
        // Many servers end without close_notify; the answer ends as with a plain close.
        CertificateCase{{"EndWithoutCloseNotify"},
                        {kHost},
                        Leaf::Valid,
                        Fault::NoCloseNotify,
                        "www.kunde.de",
                        Drawn::Green,
                        "Adresse gefunden, aber in keinem Ergebnislink\n0 Ergebnisse auf der Seite",
                        true},
        // The end read together with the answer's last bytes, from a server that then waits for
        // the client to close: the answer is complete at once.
        CertificateCase{{"CloseNotifyInTheSameRead"},
                        {kHost},
                        Leaf::Valid,
                        Fault::CloseNotifyInTheSameWrite,
                        "<a href=\"http://www.kunde.de/\">",
                        Drawn::Green,
                        "Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite",
                        true},
        CertificateCase{{"BrokenRecordInTheSameRead"},
                        {kHost},
                        Leaf::Valid,
                        Fault::BrokenRecordInTheSameWrite,
                        "www.kunde.de",
                        Drawn::Red,
                        "Verbindung abgebrochen",
                        true,
                        true},
        CertificateCase{{"SelfSigned"},
                        {kHost},
                        Leaf::SelfSigned,
                        Fault::None,
                        "www.kunde.de",
                        Drawn::Red,
                        "Zertifikat nicht vertrauenswürdig (selbst signiert)",
                        false},
        CertificateCase{{"UnknownAuthority"},
                        {kHost},
                        Leaf::UnknownAuthority,
                        Fault::None,
                        "www.kunde.de",
                        Drawn::Red,
                        "Zertifikat nicht vertrauenswürdig (unbekannte Zertifizierungsstelle)",
                        false},
        CertificateCase{{"OtherHostName"},
                        {"www.andere.de"},
                        Leaf::Valid,
                        Fault::None,
                        "www.kunde.de",
                        Drawn::Red,
                        "Zertifikat gilt nicht für www.beispiel.de",
                        false},
        // Browsers look for the name in the subjectAltName entries alone.
        CertificateCase{{"NameOnlyInTheSubject"},
                        {kHost},
                        Leaf::SubjectNameOnly,
                        Fault::None,
                        "www.kunde.de",
                        Drawn::Red,
                        "Zertifikat gilt nicht für www.beispiel.de",
                        false},
        CertificateCase{{"Expired"},
                        {kHost},
                        Leaf::Expired,
                        Fault::None,
                        "www.kunde.de",
                        Drawn::Red,
                        "Zertifikat abgelaufen",
                        false},
        CertificateCase{{"ResetInTheHandshake"},
                        {kHost},
                        Leaf::Valid,
                        Fault::ResetInHandshake,
                        "www.kunde.de",
                        Drawn::Red,
                        "TLS-Verbindung fehlgeschlagen: Verbindung abgebrochen",
                        false}),
    RowName());

// A server that takes the connection and never answers the handshake: the slot's time limit
// ends the job, and the window lives on meanwhile.
TEST(DirectTlsStall, SilentHandshakeEndsAtTheTimeLimit)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({QByteArray(), Fault::SilentHandshake});
    RunRig rig;
    // The tip below reports this value as one second.
    rig.state.SockTimeOut = 100000;
    askOverTls(rig, server.port());
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    // Counted up by a timer of 5 milliseconds. One second has room for about 200 ticks, so asking
    // for only 5 leaves a wide margin on a slow machine.
    int ticked = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&ticked] { ++ticked; });
    counter.start(5);
    // Blocks until the time limit has ended the job, while its event loop keeps the counter
    // running.
    rig.clickStart();
    counter.stop();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.window.grid().cellTip(1, 1),
              QStringLiteral("Google.de, Seite 1: keine Antwort innerhalb von 1 Sekunde"));
    // The event loop ran all the while the handshake waited.
    EXPECT_GE(ticked, 5);
    expectNothingLeft();
}

TEST(DirectTlsStall, StopDuringTheHandshakeEndsTheRun)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({QByteArray(), Fault::SilentHandshake});
    RunRig rig;
    askOverTls(rig, server.port());
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    // The stop has to be queued before the start, because clickStart returns only when the run is
    // over; the timer then fires inside the run's own event loop.
    QTimer::singleShot(0, [&rig] {
        // Waiting for a live session places the stop in the handshake and not in the lookup or the
        // connecting before it. If no session appears in 5 seconds, the stop is clicked all the
        // same and the test still ends.
        pumpUntil([] { return TlsSessionTesting::liveSessionCount() == 1; }, 5000);
        rig.clickStop();
    });
    rig.clickStart();

    // Yellow marks a job that was stopped, as opposed to the red of one that failed.
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Yellow);
    EXPECT_EQ(rig.window.grid().cellTip(1, 1),
              QStringLiteral("Google.de, Seite 1: nicht beendet (Abfrage angehalten)"));
    expectNothingLeft();
}

TEST(DirectTlsLarge, TwentyMegabytesArriveWhole)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    // The address stands behind the 20 million bytes, so the cell can turn green only if the very
    // end of the page arrives and is searched.
    const QByteArray page = QByteArray(20 * 1000 * 1000, 'x') + "www.kunde.de";
    server.setReply({HttpTestServer::okResponse(page)});
    RunRig rig;
    askOverTls(rig, server.port());
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both answers of 20 megabytes on a
    // failure.
    EXPECT_TRUE(rig.state.JobResult(1) == HttpTestServer::okResponse(page));
    expectNothingLeft();
}

// Sessions come and go with their slots: many runs leave nothing behind.
TEST(DirectTlsLarge, ManyRunsLeaveNoSession)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({HttpTestServer::okResponse("www.kunde.de")});
    RunRig rig;
    askOverTls(rig, server.port());
    // Pages 2 to 5 get the address of page 1 in columns 3 to 6, so that five jobs ask the same
    // server in each run.
    for (int p = 2; p <= 5; ++p)
        rig.state.EngineTable[2][size_t(p + 1)] = rig.state.EngineTable[2][2];
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 5, {2});
    // Four runs of five pages make 20 sessions in one rig, all served with the one reply set
    // above.
    for (int run = 0; run < 4; ++run) {
        rig.seams.messages.clear();
        rig.clickStart();
        for (int page = 1; page <= 5; ++page)
            EXPECT_EQ(rig.cellColor(2, page), Drawn::Green) << "run " << run << " page " << page;
        // Checked after each run and not just at the end, so a leak shows in the run that caused
        // it.
        expectNothingLeft();
    }
}

struct TunnelCase : NamedRow {
    TunnelProxy::Answer answer;
    std::uint32_t color;
    const char *tip;      // UTF-8
    // True for the two refusals. Where it is false the stored answer is not compared here, neither
    // for the open tunnel nor for the one that closes.
    bool pageIsTheProxys; // the proxy's own page is kept as the answer
};

struct ThroughTheProxy : ::testing::TestWithParam<TunnelCase> {};

TEST_P(ThroughTheProxy, AsksForATunnelToTheEngine)
{
    const TunnelCase &c = GetParam();
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">")});
    TunnelProxy proxy(c.answer);
    RunRig rig;
    askOverTls(rig, server.port());
    // The engine's name resolves nowhere here: only the proxy may reach it.
    rig.net.mapUnresolvable(kHost);
    rig.net.mapToLoopback("proxy.test");
    rig.state.ProxyServer = QStringLiteral("proxy.test");
    rig.state.ProxyPort = QString::number(proxy.port());
    rig.state.SockTimeOut = 1000000; // ten seconds, far above what any row takes
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    // A proxy that sends an interim answer first goes on once the slot holds it alone.
    QTimer interimHeld;
    QObject::connect(&interimHeld, &QTimer::timeout, [&rig, &proxy] {
        for (int k = 1; k <= kFetchSlots; ++k) {
            if (rig.state.Slot[k].ReceiveBuffer == "HTTP/1.1 100 Continue\n\n")
                proxy.release();
        }
    });
    interimHeld.start(1);
    rig.clickStart();
    interimHeld.stop();

    const auto heads = proxy.heads();
    ASSERT_EQ(heads.size(), 1u);
    const QByteArray authority = "www.beispiel.de:" + QByteArray::number(server.port());
    EXPECT_EQ(heads[0], "CONNECT " + authority + " HTTP/1.0\r\nHost: " + authority + "\r\nUser-Agent: " + kUserAgent
                            + "\r\n\r\n");
    EXPECT_EQ(rig.cellColor(2, 1), c.color);
    const std::string tip = std::string("Google.de, Seite 1: ") + c.tip;
    EXPECT_EQ(rig.window.grid().cellTip(1, 1).toStdString(), tip);
    EXPECT_EQ(spoken(rig.window.grid(), 1, 1), tip);
    if (c.pageIsTheProxys) {
        EXPECT_EQ(rig.state.JobResult(1), TunnelProxy::refusalPage(c.answer));
    }
    if (c.answer == TunnelProxy::Answer::Open || c.answer == TunnelProxy::Answer::ContinueThenOpen) {
        // The engine's answer as it sent it, nothing of the proxy's in front of it.
        EXPECT_EQ(rig.state.JobResult(1), HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">"));
        ASSERT_TRUE(server.waitUntilServed(1));
        // SNI and the request name the engine, never the proxy.
        EXPECT_EQ(server.connections()[0].serverName, QByteArray(kHost));
        EXPECT_EQ(server.connections()[0].request, expectedGet(server.port()));
    }
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Tunnels, ThroughTheProxy,
    ::testing::Values(
        TunnelCase{{"Opened"},
                   TunnelProxy::Answer::Open,
                   Drawn::Green,
                   "Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite",
                   false},
        TunnelCase{{"OpenedAfterContinueWithBareLineFeeds"},
                   TunnelProxy::Answer::ContinueThenOpen,
                   Drawn::Green,
                   "Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite",
                   false},
        TunnelCase{{"Forbidden"},
                   TunnelProxy::Answer::Forbidden,
                   Drawn::Red,
                   "Proxy lehnt die Verbindung ab: HTTP 403 Forbidden",
                   true},
        TunnelCase{{"AuthenticationRequired"},
                   TunnelProxy::Answer::AuthenticationRequired,
                   Drawn::Red,
                   "Proxy lehnt die Verbindung ab: HTTP 407 Proxy Authentication Required",
                   true},
        TunnelCase{{"ClosedInTheHandshake"},
                   TunnelProxy::Answer::OpenThenClose,
                   Drawn::Red,
                   "TLS-Verbindung fehlgeschlagen: Verbindung abgebrochen",
                   false}),
    RowName());

// The same through a real proxy: squid from Debian, which scripts/test.sh starts on a loopback
// port with its own hosts file (scripts/squid.sh), so that it finds the engine at 127.0.0.1.
TEST(ThroughSquid, TunnelsToTheEngine)
{
    const QByteArray squidPort = qgetenv("ZLV_SQUID_PORT");
    // An unset variable and an empty one both skip the test, so the suite also runs on machines
    // without squid.
    if (squidPort.isEmpty())
        GTEST_SKIP() << "no squid: scripts/test.sh starts one and sets ZLV_SQUID_PORT";
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({kHost}));
    server.setReply({HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">")});
    RunRig rig;
    askOverTls(rig, server.port());
    // Takes back the loopback mapping made by askOverTls, so a run that bypassed the proxy could
    // not reach the server.
    rig.net.mapUnresolvable(kHost);
    // A numeric address needs no entry in the rig's name table, unlike proxy.test in the tests
    // above.
    rig.state.ProxyServer = QStringLiteral("127.0.0.1");
    rig.state.ProxyPort = QString::fromLatin1(squidPort);
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    EXPECT_EQ(rig.window.grid().cellTip(1, 1),
              QStringLiteral("Google.de, Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 "
                             "Ergebnis auf der Seite"));
    ASSERT_TRUE(server.waitUntilServed(1));
    // The name in the handshake comes through the tunnel unchanged, although squid is the one that
    // opened the connection to the server.
    EXPECT_EQ(server.connections()[0].serverName, QByteArray(kHost));
    EXPECT_EQ(server.connections()[0].request, expectedGet(server.port()));
    expectNothingLeft();
}

} // namespace
