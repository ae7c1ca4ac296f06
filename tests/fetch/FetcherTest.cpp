#include "fetch/Fetcher.h"
#include "fetch/FetchText.h"
#include "run/GridPainter.h"
#include "run/RunText.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/FailingRoute.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both request tests share this line. What follows it differs: the direct request has a
// Proxy-Connection line, the proxied one goes straight to the blank line.
const QByteArray kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n";

// One job: page 1 of the second engine with the term "abc".
void oneGoogleJob(RunRig &rig)
{
    // The rig's default reply counts as a hit for the address "ok", so a job that gets through
    // turns green.
    rig.prepare(QStringLiteral("abc"), QStringLiteral("ok"), 1, {2});
}

// A busy slot holds one start-up and at most one socket. A count above zero therefore means that
// some way of ending a job did not give back what it held.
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

struct ProxyPortCase : NamedRow {
    const char *port;
};

struct ProxyPortText : ::testing::TestWithParam<ProxyPortCase> {};

TEST_P(ProxyPortText, ThatIsNoPortNumberFailsTheConnectionQuietly)
{
    RunRig rig;
    oneGoogleJob(rig);
    // The proxy's name must resolve, or the job would turn red for that reason and the port text
    // would go untested.
    rig.net.mapToLoopback("proxy.test");
    rig.state.ProxyServer = QStringLiteral("proxy.test");
    rig.state.ProxyPort = QString::fromLatin1(GetParam().port);
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    // Zero connections also shows that the run did not fall back to asking the engine directly.
    EXPECT_EQ(rig.server.connectionCount(), 0);
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
    expectNothingLeftOpen();
}

// 65536 is one above the largest port, 65535. "80 80" catches a parser that stops at the first
// number and accepts 80.
INSTANTIATE_TEST_SUITE_P(Request, ProxyPortText,
                         ::testing::Values(ProxyPortCase{"Empty", ""}, ProxyPortCase{"Letters", "abc"},
                                           ProxyPortCase{"Zero", "0"}, ProxyPortCase{"AboveTheLargest", "65536"},
                                           ProxyPortCase{"Negative", "-5"}, ProxyPortCase{"TwoNumbers", "80 80"}),
                         RowName());

TEST(Request, HostThatDoesNotResolveTurnsRedWithoutAMessage)
{
    RunRig rig;
    oneGoogleJob(rig);
    rig.net.mapUnresolvable("www.google.de");
    rig.clickStart();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.Slot[1].Job, 0);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    // The one message is the usual end of a run; the failed lookup itself adds none.
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
    expectNothingLeftOpen();
}

// By the time a send fails the socket is already open, so this path has to close it, return the
// start-up and free the slot. The run's only job sits in slot 1.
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
    None, // the route alone
    SendFails,
    ServerClosesSilently,
    ServerResets,
    ServerSilent,
};

struct ReasonCase : NamedRow {
    Route route;
    Trouble trouble;
    // Needed beside the job result, which is the same Timeout marker for every row.
    JobFailure why;
};

struct FailureReason : ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReason, RedCellKeepsWhyItFailed)
{
    const ReasonCase &c = GetParam();
    RunRig rig;
    oneGoogleJob(rig);
    rig.state.SockTimeOut = 100000; // one second, two passes
    // The slow lookup answers in the sixth pass, long after the limit.
    const RouteSetup route(rig, c.route, "abc", passesMs(6));
    // A route that is not ready has not produced its fault, for example because the listener's
    // queue did not fill, and the row would then prove nothing.
    ASSERT_TRUE(route.ready());
    switch (c.trouble) {
    case Trouble::None:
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
    case Trouble::ServerSilent:
        rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer});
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

// Three rows end in TimedOut although they stall at different stages: during the lookup, while
// connecting to the proxy, and while waiting for the answer. One time limit covers them all.
INSTANTIATE_TEST_SUITE_P(
    Reasons, FailureReason,
    ::testing::Values(ReasonCase{"NameUnknown", Route::Unresolvable, Trouble::None, JobFailure::NameNotFound},
                      ReasonCase{"NothingListens", Route::Refused, Trouble::None, JobFailure::ConnectRefused},
                      ReasonCase{"SendFails", Route::Server, Trouble::SendFails, JobFailure::SendFailed},
                      ReasonCase{"ServerClosesSilently", Route::Server, Trouble::ServerClosesSilently,
                                 JobFailure::ClosedWithoutAnswer},
                      ReasonCase{"ServerResets", Route::Server, Trouble::ServerResets, JobFailure::ConnectionLost},
                      ReasonCase{"ProxyPortLetters", Route::ProxyPortText, Trouble::None, JobFailure::ProxyPortInvalid},
                      ReasonCase{"ServerSilent", Route::Server, Trouble::ServerSilent, JobFailure::TimedOut},
                      ReasonCase{"LookupTooSlow", Route::LookupSlow, Trouble::None, JobFailure::TimedOut},
                      ReasonCase{"ProxyQueueFull", Route::ProxyQueueFull, Trouble::None, JobFailure::TimedOut}),
    RowName());

struct StartupCase : NamedRow {
    int code;
    QString message; // shown before the general one, or empty
};

struct StartupFailure : ::testing::TestWithParam<StartupCase> {};

// Three engines with two pages each make six jobs, yet the messages appear once and nothing
// connects: the first failed start-up ends the whole run instead of failing job by job.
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
    // Order matters: code 10091 gives SysNotReady and then NetworkError, while 10050 gives
    // NetworkError alone.
    QStringList expected;
    if (!GetParam().message.isEmpty())
        expected << GetParam().message;
    expected << FetchText::NetworkError;
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(rig.window.windowClosed());
    // A run that was broken off must not leave the status text of a completed one.
    EXPECT_NE(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    expectNothingLeftOpen();
}

// These are Winsock error numbers. 10050 represents the codes without a text of their own, hence
// its empty message.
const StartupCase kStartupCases[] = {
    {"SysNotReady", 10091, FetchText::SysNotReady},
    {"VerNotSupported", 10092, FetchText::VerNotSupported},
    {"InProgress", 10036, FetchText::InProgress},
    {"ProcLim", 10067, FetchText::ProcLim},
    {"OtherCode", 10050, QString()},
};

INSTANTIATE_TEST_SUITE_P(Codes, StartupFailure, ::testing::ValuesIn(kStartupCases), RowName());

// Drives one slot by hand against a server that never answers.
class SlotByHand : public ::testing::Test
{
protected:
    // With a silent server, nothing but the test's own calls can end a job.
    SlotByHand() { rig.server.setReply({QByteArray(), HttpTestServer::Fault::NeverAnswer}); }

    // Puts the job into slot 1, marks it as waiting and sends its request, then pumps events until
    // the server has read it. The slot must be free beforehand. Returns the slot's socket, which
    // the callers check against 0.
    int send(int job)
    {
        rig.state.Slot[1].Job = job;
        rig.state.setJobResult(job, JobMarker::Waiting);
        fetcher.SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("x"));
        ++sent;
        // The second call waits for two requests in total. The last one must also be non-empty,
        // since an entry without bytes does not yet prove that the request arrived.
        EXPECT_TRUE(pumpUntil([&] {
            const auto requests = rig.server.requests();
            return int(requests.size()) == sent && !requests.back().isEmpty();
        }));
        return rig.state.Slot[1].Socket;
    }

    // Must stay declared before fetcher, whose initialiser reaches into rig.window.
    RunRig rig;
    int sent = 0;
    Fetcher &fetcher = frmZLVTesting::fetcher(rig.window);
};

// The socket is open but has no data. The fetcher must take that as "not yet", neither as a closed
// connection nor as an error.
TEST_F(SlotByHand, NotificationWithNothingWaitingKeepsTheSlotWaiting)
{
    const int socket = send(1);
    ASSERT_NE(socket, 0);
    fetcher.OnSocketEvent(1, socket);

    EXPECT_EQ(rig.state.Slot[1].Job, 1);
    EXPECT_EQ(rig.state.Slot[1].Socket, socket);
    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Waiting);

    // No run loop watches the time limit here, so the test ends the job itself to release the
    // socket and start-up.
    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    expectNothingLeftOpen();
}

TEST_F(SlotByHand, LateNotificationOfAnOldSocketLeavesTheNextJobAlone)
{
    const int first = send(1);
    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    const int second = send(2);
    ASSERT_NE(second, 0);
    // Both jobs use slot 1, so only the socket number can show that an event is late. With equal
    // numbers the test would mean nothing.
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
    // The lookup answers after 300 ms, so it is still pending when the slot is timed out below.
    rig.net.mapToLoopback("slow.test", 300);
    rig.state.Slot[1].Job = 1;
    rig.state.setJobResult(1, JobMarker::Waiting);
    fetcher.SendRequest(1, QStringLiteral("slow.test"), QStringLiteral("x"));
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);
    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    // Timing out the slot drops the lookup and its start-up at once, without waiting for the
    // answer.
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);

    const int second = send(2);
    ASSERT_NE(second, 0);
    // Well past the moment the first lookup would have answered.
    QTest::qWait(600);

    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.state.Slot[1].Job, 2);
    EXPECT_EQ(rig.state.Slot[1].Socket, second);
    // The one connection belongs to the second job; a revived first job would have made it two.
    EXPECT_EQ(rig.server.connectionCount(), 1);
    EXPECT_EQ(Sockets::openSocketCount(), 1);
    EXPECT_EQ(Sockets::startupCount(), 1);

    frmZLVTesting::runDriver(rig.window).TimeOutSlot(1);
    expectNothingLeftOpen();
}

// Slot 2 waits in a lookup that never answers (-1), and slot 1, filled by send(2), waits on an
// open socket. Closing the window has to release both kinds of wait.
TEST_F(SlotByHand, ClosingTheWindowGivesBackALookupThatNeverAnswers)
{
    rig.net.mapToLoopback("never.test", -1);
    rig.state.Slot[2].Job = 1;
    rig.state.setJobResult(1, JobMarker::Waiting);
    fetcher.SendRequest(2, QStringLiteral("never.test"), QStringLiteral("x"));
    const int other = send(2);
    ASSERT_NE(other, 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    // One start-up for each busy slot: a job holds its own even while it has no socket yet.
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
    // A window of its own, apart from the rig's, so that it can be destroyed while the rig's
    // server and host names live on.
    auto window = std::make_unique<frmZLV>();
    frmZLVTesting::runState(*window).Slot[1].Job = 1;
    frmZLVTesting::fetcher(*window).SendRequest(1, QStringLiteral("slow.test"), QStringLiteral("x"));
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    window.reset();
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    // Twice the 200 ms of the lookup, so an answer still bound for the destroyed window would
    // arrive in this time and show up as a connection.
    QTest::qWait(400);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    expectNothingLeftOpen();
}

} // namespace
