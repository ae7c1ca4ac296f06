#include "fetch/Fetcher.h"
#include "fetch/FetchText.h"
#include "platform/Sockets.h"
#include "run/GridPainter.h"
#include "run/RunText.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/RunRig.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QByteArray kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n";

// One job: page 1 of the second engine with the term "abc".
void oneGoogleJob(RunRig &rig)
{
    rig.prepare(QStringLiteral("abc"), QStringLiteral("ok"), 1, {2});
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
    rig.throughProxyOnly(QStringLiteral("proxy.test"));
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
        EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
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
    EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
    expectNothingLeftOpen();
}

TEST(Request, FailedSendTurnsRedAndClosesTheSocket)
{
    RunRig rig;
    oneGoogleJob(rig);
    rig.net.failSends();
    rig.clickStart();

    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.state.Slot[1].Socket, 0);
    expectNothingLeftOpen();
}

// How one job to the second engine goes wrong, and the reason its red cell keeps.
enum class Trouble {
    NameUnknown,
    NothingListens,
    SendFails,
    ServerClosesSilently,
    ServerResets,
    ProxyPortLetters,
    ServerSilent,
    LookupTooSlow,
    ProxyQueueFull,
};

struct ReasonCase {
    const char *name;
    Trouble trouble;
    JobFailure why;
};

void PrintTo(const ReasonCase &c, std::ostream *os)
{
    *os << c.name;
}

struct FailureReason : ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReason, RedCellKeepsWhyItFailed)
{
    const ReasonCase &c = GetParam();
    RunRig rig;
    oneGoogleJob(rig);
    rig.state.SockTimeOut = 100000; // one second
    std::unique_ptr<FullBacklogListener> stalled;
    switch (c.trouble) {
    case Trouble::NameUnknown:
        rig.net.mapUnresolvable("www.google.de");
        break;
    case Trouble::NothingListens:
        rig.net.setDirectPort(HttpTestServer::unusedPort());
        break;
    case Trouble::SendFails:
        rig.net.failSends();
        break;
    case Trouble::ServerClosesSilently:
        rig.server.setReply({QByteArray(), HttpTestServer::Fault::CloseWithoutData});
        break;
    case Trouble::ServerResets:
        rig.server.setReply({HttpTestServer::okResponse(QByteArray(4000, 'x')), HttpTestServer::Fault::Reset});
        break;
    case Trouble::ProxyPortLetters:
        rig.net.mapToLoopback("proxy.test");
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QStringLiteral("abc");
        break;
    case Trouble::ServerSilent:
        rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer});
        break;
    case Trouble::LookupTooSlow:
        rig.net.mapToLoopback("www.google.de", 3000);
        break;
    case Trouble::ProxyQueueFull:
        stalled = std::make_unique<FullBacklogListener>();
        ASSERT_TRUE(stalled->full());
        rig.net.mapToLoopback("proxy.test");
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QString::number(stalled->port());
        break;
    }
    rig.clickStart();

    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.jobFailure(1), c.why);
    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.state.Slot[1].Socket, 0);
    expectNothingLeftOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FailureReason,
    ::testing::Values(
        ReasonCase{"NameUnknown", Trouble::NameUnknown, JobFailure::NameNotFound},
        ReasonCase{"NothingListens", Trouble::NothingListens, JobFailure::ConnectRefused},
        ReasonCase{"SendFails", Trouble::SendFails, JobFailure::SendFailed},
        ReasonCase{"ServerClosesSilently", Trouble::ServerClosesSilently, JobFailure::ClosedWithoutAnswer},
        ReasonCase{"ServerResets", Trouble::ServerResets, JobFailure::ConnectionLost},
        ReasonCase{"ProxyPortLetters", Trouble::ProxyPortLetters, JobFailure::ProxyPortInvalid},
        ReasonCase{"ServerSilent", Trouble::ServerSilent, JobFailure::TimedOut},
        ReasonCase{"LookupTooSlow", Trouble::LookupTooSlow, JobFailure::TimedOut},
        ReasonCase{"ProxyQueueFull", Trouble::ProxyQueueFull, JobFailure::TimedOut}),
    [](const ::testing::TestParamInfo<ReasonCase> &param) { return std::string(param.param.name); });

struct StartupCase {
    const char *name;
    int code;
    QString message; // shown before the general one, or empty
};

void PrintTo(const StartupCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.code << ")";
}

struct StartupFailure : ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, TellsTheUserThenClosesTheWindowAndEndsTheRun)
{
    RunRig rig;
    rig.setQuery(QStringLiteral("abc"));
    rig.tickOnly({1, 2, 3});
    rig.setPages(2);
    rig.net.failStartups(GetParam().code);
    rig.clickStart();

    QStringList shown;
    for (const MsgBox::Request &request : rig.seams.messages) {
        shown << request.text;
        EXPECT_EQ(request.title, QStringLiteral("Zelvano Tavolin"));
    }
    QStringList expected;
    if (!GetParam().message.isEmpty())
        expected << GetParam().message;
    expected << FetchText::NetworkError;
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(rig.window.windowClosed());
    EXPECT_NE(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    expectNothingLeftOpen();
}

const StartupCase kStartupCases[] = {
    {"SysNotReady", 10091, FetchText::SysNotReady},
    {"VerNotSupported", 10092, FetchText::VerNotSupported},
    {"InProgress", 10036, FetchText::InProgress},
    {"ProcLim", 10067, FetchText::ProcLim},
    {"OtherCode", 10050, QString()},
};

INSTANTIATE_TEST_SUITE_P(
    Codes, StartupFailure, ::testing::ValuesIn(kStartupCases),
    [](const ::testing::TestParamInfo<StartupCase> &param) { return std::string(param.param.name); });

// Drives one slot by hand against a server that never answers.
class SlotByHand : public ::testing::Test
{
protected:
    SlotByHand() { rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer}); }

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
    Fetcher &fetcher = frmZLVTesting::fetcher(rig.window);
};

TEST_F(SlotByHand, NotificationWithNothingWaitingKeepsTheSlotWaiting)
{
    const int socket = send(1);
    ASSERT_NE(socket, 0);
    fetcher.OnSocketEvent(1, socket);

    EXPECT_EQ(rig.state.Slot[1].Job, 1);
    EXPECT_EQ(rig.state.Slot[1].Socket, socket);
    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Waiting);

    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    expectNothingLeftOpen();
}

TEST_F(SlotByHand, LateNotificationOfAnOldSocketLeavesTheNextJobAlone)
{
    const int first = send(1);
    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    const int second = send(2);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, first);

    fetcher.OnSocketEvent(1, first);

    EXPECT_EQ(rig.state.Slot[1].Job, 2);
    EXPECT_EQ(rig.state.Slot[1].Socket, second);
    EXPECT_EQ(rig.state.JobResult(2), JobMarker::Waiting);
    EXPECT_EQ(Sockets::openSocketCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);

    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    expectNothingLeftOpen();
}

TEST_F(SlotByHand, LateLookupAnswerOfAnEndedJobLeavesTheNextJobAlone)
{
    rig.net.mapToLoopback("slow.test", 300);
    rig.state.Slot[1].Job = 1;
    rig.state.setJobResult(1, JobMarker::Waiting);
    fetcher.SendRequest(1, QStringLiteral("slow.test"), QStringLiteral("x"));
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);
    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);

    const int second = send(2);
    ASSERT_NE(second, 0);
    // Well past the moment the first lookup would have answered.
    QTest::qWait(600);

    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.state.Slot[1].Job, 2);
    EXPECT_EQ(rig.state.Slot[1].Socket, second);
    EXPECT_EQ(rig.server.connectionCount(), 1);
    EXPECT_EQ(Sockets::openSocketCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);

    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    expectNothingLeftOpen();
}

TEST_F(SlotByHand, ClosingTheWindowGivesBackALookupThatNeverAnswers)
{
    rig.net.mapToLoopback("never.test", -1);
    rig.state.Slot[2].Job = 1;
    rig.state.setJobResult(1, JobMarker::Waiting);
    fetcher.SendRequest(2, QStringLiteral("never.test"), QStringLiteral("x"));
    const int other = send(2);
    ASSERT_NE(other, 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 2);

    rig.window.CloseMainWindow();

    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.state.Slot[2].Job, 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    expectNothingLeftOpen();
}

TEST(WindowLifetime, AnswerArrivingAfterTheWindowIsGoneIsDropped)
{
    RunRig rig;
    rig.net.mapToLoopback("slow.test", 200);
    auto window = std::make_unique<frmZLV>();
    frmZLVTesting::runState(*window).Slot[1].Job = 1;
    frmZLVTesting::fetcher(*window).SendRequest(1, QStringLiteral("slow.test"), QStringLiteral("x"));
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    window.reset();
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    QTest::qWait(400);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    expectNothingLeftOpen();
}

} // namespace
