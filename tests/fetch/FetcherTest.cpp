#include "fetch/Fetcher.h"
#include "platform/Sockets.h"
#include "run/GridPainter.h"
#include "support/CellColors.h"
#include "support/RunRig.h"

#include <gtest/gtest.h>

namespace {

const QString kFinished = QStringLiteral("Abfrage beendet.");
const QByteArray kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n";

// One job: page 1 of the second engine with the term "abc".
void oneGoogleJob(RunRig &rig)
{
    rig.setQuery(QStringLiteral("abc"));
    rig.setAddress(QStringLiteral("ok"));
    rig.setPages(1);
    rig.tickOnly({2});
}

void expectNothingLeftOpen()
{
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

TEST(Request, DirectConnectionSendsTheExactBytesToTheSearchHost)
{
    RunRig rig;
    oneGoogleJob(rig);
    rig.clickStart();

    const auto requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET /search?q=abc&hl=de&csr= HTTP/1.0\r\n"
                           "Host: www.google.de\r\n"
                           + kUserAgentLine + "Proxy-Connection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    expectNothingLeftOpen();
}

TEST(Request, ThroughTheProxyOnlyTheProxyIsResolvedAndTheHostLineNamesTheSearchHost)
{
    RunRig rig;
    oneGoogleJob(rig);
    rig.net.mapUnresolvable("www.google.de");
    rig.net.mapToLoopback("proxy.test");
    Sockets::setDirectPort(HttpTestServer::unusedPort());
    rig.state.ProxyServer = QStringLiteral("proxy.test");
    rig.state.ProxyPort = QString::number(rig.server.port());
    rig.clickStart();

    const auto requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET http://www.google.de/search?q=abc&hl=de&csr= HTTP/1.0\r\n"
                           "Host: www.google.de\r\n"
                           + kUserAgentLine + "\r\n");
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    expectNothingLeftOpen();
}

TEST(Request, ProxyPortThatIsNoPortNumberFailsTheConnectionQuietly)
{
    for (const char *port : {"", "abc", "0", "65536", "-5", "80 80"}) {
        RunRig rig;
        oneGoogleJob(rig);
        rig.net.mapToLoopback("proxy.test");
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QString::fromLatin1(port);
        rig.clickStart();

        EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red) << port;
        EXPECT_EQ(rig.server.connectionCount(), 0) << port;
        ASSERT_EQ(rig.seams.messages.size(), 1u) << port;
        EXPECT_EQ(rig.seams.messages[0].text, kFinished);
        expectNothingLeftOpen();
    }
}

TEST(Request, HostThatDoesNotResolveTurnsRedWithoutAMessage)
{
    RunRig rig;
    oneGoogleJob(rig);
    rig.net.mapUnresolvable("www.google.de");
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text, kFinished);
    expectNothingLeftOpen();
}

TEST(Request, FailedSendTurnsRedAndClosesTheSocket)
{
    RunRig rig;
    oneGoogleJob(rig);
    Sockets::setSendFailure(true);
    rig.clickStart();

    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.state.Slot[1].Socket, 0);
    expectNothingLeftOpen();
}

struct StartupCase {
    const char *name;
    int code;
    const char *message; // shown before the general one, or nullptr
};

void PrintTo(const StartupCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.code << ")";
}

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, TellsTheUserThenClosesTheWindowAndEndsTheRun)
{
    RunRig rig;
    rig.setQuery(QStringLiteral("abc"));
    rig.tickOnly({1, 2, 3});
    rig.setPages(2);
    Sockets::setStartupFailure(GetParam().code);
    rig.clickStart();

    QStringList shown;
    for (const MsgBox::Request &request : rig.seams.messages) {
        shown << request.text;
        EXPECT_EQ(request.title, QStringLiteral("Zelvano Tavolin"));
    }
    QStringList expected;
    if (GetParam().message)
        expected << QString::fromUtf8(GetParam().message);
    expected << FetchText::NetworkError;
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(rig.window.windowClosed());
    EXPECT_NE(rig.window.statusText(), QStringLiteral("Abfrage beendet. Alle Suchmaschinen eingelesen."));
    EXPECT_EQ(rig.server.connectionCount(), 0);
    expectNothingLeftOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StartupFailure,
    ::testing::Values(StartupCase{"SysNotReady", 10091, "Keine Netzwerkverbindung oder Netzwerkverbindung gestört."},
                      StartupCase{"VerNotSupported", 10092, "Falsche Winsock Version."},
                      StartupCase{"InProgress", 10036, "Eine andere Anwendung blockiert Winsock."},
                      StartupCase{"ProcLim", 10067, "Zuviele Netzwerkzugriffe."},
                      StartupCase{"OtherCode", 10050, nullptr}),
    [](const ::testing::TestParamInfo<StartupCase> &param) { return std::string(param.param.name); });

// Drives one slot by hand against a server that never answers.
class SlotByHand : public ::testing::Test {
protected:
    SlotByHand()
    {
        rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer});
    }

    int send(int job)
    {
        rig.state.Slot[1].Job = job;
        rig.state.setJobResult(job, JobMarker::Waiting);
        fetcher.SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("x"));
        ++sent;
        EXPECT_TRUE(pumpUntil([&] {
            const auto requests = rig.server.requests();
            return int(requests.size()) == sent && !requests.back().isEmpty();
        }));
        return rig.state.Slot[1].Socket;
    }

    RunRig rig;
    int sent = 0;
    Fetcher &fetcher = rig.window.runDriver().fetcher();
};

TEST_F(SlotByHand, NotificationWithNothingWaitingKeepsTheSlotWaiting)
{
    const int socket = send(1);
    ASSERT_NE(socket, 0);
    fetcher.OnSocketEvent(1, socket);

    EXPECT_EQ(rig.state.Slot[1].Job, 1);
    EXPECT_EQ(rig.state.Slot[1].Socket, socket);
    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Waiting);

    rig.window.runDriver().TimeOutSlot(1);
    expectNothingLeftOpen();
}

TEST_F(SlotByHand, LateNotificationOfAnOldSocketLeavesTheNextJobAlone)
{
    const int first = send(1);
    rig.window.runDriver().TimeOutSlot(1);
    const int second = send(2);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, first);

    fetcher.OnSocketEvent(1, first);

    EXPECT_EQ(rig.state.Slot[1].Job, 2);
    EXPECT_EQ(rig.state.Slot[1].Socket, second);
    EXPECT_EQ(rig.state.JobResult(2), JobMarker::Waiting);
    EXPECT_EQ(Sockets::openSocketCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);

    rig.window.runDriver().TimeOutSlot(1);
    expectNothingLeftOpen();
}

} // namespace
