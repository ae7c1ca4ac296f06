#include "run/GridPainter.h"
#include "run/RunText.h"
#include "run/UpdateCheck.h"
#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Fault = HttpTestServer::Fault;

// The maker's server and one search engine on the same local server.
class UpdateCheckTest : public ::testing::Test
{
protected:
    UpdateCheckTest()
        : rig([this](const QByteArray &request) {
            if (request.startsWith("GET /dadazozevuv.udi ")) {
                ++updateRequests;
                return makerReply;
            }
            return HttpTestServer::Reply{HttpTestServer::okResponse("<html>Treffer www.kunde.de</html>")};
        })
    {
        rig.net.mapToLoopback("www.zelvano.de");
        rig.state.UpdateChecked = 0;
        rig.prepare(QStringLiteral("Gartenbau"), QStringLiteral("www.kunde.de"), 1, {2});
    }

    void serveBody(const QByteArray &body) { makerReply = {HttpTestServer::okResponse(body)}; }

    int questions() const
    {
        int count = 0;
        for (const MsgBox::Request &request : rig.seams.messages) {
            if (request.buttons == MsgBox::Buttons::YesNo) {
                EXPECT_EQ(request.title, RunText::UpdateTitle);
                EXPECT_EQ(request.text, RunText::UpdateQuestion);
                ++count;
            }
        }
        return count;
    }

    // The run went on after the check: its one job was fetched and judged.
    void expectRunCompleted()
    {
        EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
        EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
        EXPECT_EQ(rig.state.Slot[1].Job, 0);
        EXPECT_EQ(Sockets::startupCount(), 0);
    }

    HttpTestServer::Reply makerReply;
    std::atomic<int> updateRequests{0};
    MsgBox::Answer answer = MsgBox::Answer::No;
    QString statusAtQuestion;
    RunRig rig;
    // Answers the update question as the test says, and records every box as the rig does.
    MsgBoxAnswerer answerer{[this](const MsgBox::Request &request) {
        rig.seams.messages.push_back(request);
        if (request.buttons == MsgBox::Buttons::YesNo) {
            statusAtQuestion = rig.window.statusText();
            return answer;
        }
        return MsgBox::Answer::Ok;
    }};
};

TEST_F(UpdateCheckTest, SameVersionAsksNothingAndIsNotCheckedAgain)
{
    serveBody("0.7.0.2\r\n");
    rig.clickStart();
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(rig.state.UpdateChecked, 1);
    expectRunCompleted();
    rig.clickStart();
    EXPECT_EQ(updateRequests.load(), 1);
    const std::vector<QByteArray> requests = rig.server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.front().startsWith("GET /dadazozevuv.udi HTTP/1.0\r\nHost: www.zelvano.de\r\n"));
}

struct VersionCase : NamedRow {
    QByteArray body;
    MsgBox::Answer answer;
    bool downloadOpened;
};

struct OtherVersion : UpdateCheckTest, ::testing::WithParamInterface<VersionCase> {};

TEST_P(OtherVersion, AsksAndTheRunGoesOn)
{
    const VersionCase &c = GetParam();
    serveBody(c.body);
    answer = c.answer;
    rig.clickStart();
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(statusAtQuestion, RunText::UpdateSearch);
    EXPECT_EQ(rig.state.UpdateChecked, 1);
    EXPECT_EQ(rig.seams.opened,
              c.downloadOpened ? QStringList{QStringLiteral("http://www.zelvano.de/software/")} : QStringList{});
    expectRunCompleted();
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OtherVersion,
    ::testing::Values(VersionCase{"NewerAnsweredNo", "0.8.1", MsgBox::Answer::No, false},
                      VersionCase{"NewerAnsweredYes", "0.8.1", MsgBox::Answer::Yes, true},
                      VersionCase{"Older", "0.6.9", MsgBox::Answer::No, false},
                      // The line break belongs to the version text.
                      VersionCase{"LineBreakInTheVersion", "0.7\r\nneu: 1.0", MsgBox::Answer::No, false}),
    RowName());

struct ReplyCase : NamedRow {
    HttpTestServer::Reply reply;
};

struct NoUsableReply : UpdateCheckTest, ::testing::WithParamInterface<ReplyCase> {};

TEST_P(NoUsableReply, StaysSilentAndIsTriedAgainAtTheNextStart)
{
    makerReply = GetParam().reply;
    for (int start = 1; start <= 2; ++start) {
        rig.clickStart();
        EXPECT_EQ(updateRequests.load(), start);
        EXPECT_EQ(questions(), 0);
        EXPECT_EQ(rig.state.UpdateChecked, 0);
    }
    EXPECT_EQ(rig.messageCount(RunText::Finished), 2);
    EXPECT_EQ(rig.seams.messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NoUsableReply,
    ::testing::Values(ReplyCase{"FewerThanTwoDots", {HttpTestServer::okResponse("Version 1")}},
                      ReplyCase{"EmptyBody", {HttpTestServer::okResponse("")}},
                      ReplyCase{"ClosedWithoutData", {QByteArray(), Fault::CloseWithoutData}},
                      ReplyCase{"Reset", {HttpTestServer::okResponse("0.9.1 und mehr"), Fault::Reset}},
                      // Error pages of the server and of a proxy: the dots in their words name no version.
                      ReplyCase{"NotFoundPage",
                                {"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                                 "<html>Die Datei /dadazozevuv.udi gibt es nicht. Bitte pruefen.</html>"}},
                      ReplyCase{"ProxysBadGatewayPage",
                                {"HTTP/1.1 502 Bad Gateway\r\nServer: squid/5.7\r\n\r\n"
                                 "<html>Der Server www.zelvano.de antwortet nicht. Bitte spaeter erneut.</html>"}}),
    RowName());

TEST_F(UpdateCheckTest, UnreachableServerIsSilentAndTheRunGoesOn)
{
    rig.net.mapUnresolvable("www.zelvano.de");
    rig.clickStart();
    EXPECT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.state.UpdateChecked, 0);
    expectRunCompleted();

    // Reachable again: the next Start checks.
    rig.net.mapToLoopback("www.zelvano.de");
    serveBody("0.7.0.2");
    rig.clickStart();
    EXPECT_EQ(updateRequests.load(), 1);
    EXPECT_EQ(rig.state.UpdateChecked, 1);
}

TEST_F(UpdateCheckTest, ASilentServerEndsTheWaitAtTheTimeLimitAndAnOldResultIsNotTaken)
{
    // What the last run left in job 1 would name another version.
    rig.state.setJobResult(1, HttpTestServer::okResponse("0.9.9"));
    makerReply = {QByteArray(), Fault::NeverAnswer};
    rig.state.SockTimeOut = 100000; // one second
    rig.clickStart();
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(rig.state.UpdateChecked, 0);
    expectRunCompleted();
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

struct StopCase : NamedRow {
    int makerLookupDelayMs; // negative: the name never resolves
    bool makerSilent;       // the maker's server takes the request and never answers
};

// The check waits at most its time limit of a minute, 120 passes: with the tests' passes
// still longer than the bound on a stopped run below, so only the Stop can meet that bound.
static_assert(120 * kTestPassMs > 5000, "a stopped check must end before its time limit could");

struct StopDuringTheCheck : UpdateCheckTest, ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringTheCheck, EndsTheCheckAndTheRunBeforeAnyJobIsSent)
{
    const StopCase &c = GetParam();
    rig.net.mapToLoopback("www.zelvano.de", c.makerLookupDelayMs);
    makerReply = c.makerSilent ? HttpTestServer::Reply{QByteArray(), Fault::NeverAnswer}
                               : HttpTestServer::Reply{HttpTestServer::okResponse("0.8.1")};
    // The Stop comes on the tenth tick, counted from the Start: the wait must handle events
    // for the timer to get there, however long the run took to begin its wait.
    QString statusAtStop;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks != 10)
            return;
        statusAtStop = rig.window.statusText();
        rig.clickStop();
    });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();

    rig.clickStart();
    const qint64 elapsed = clock.elapsed();
    ticker.stop();

    EXPECT_EQ(statusAtStop, RunText::UpdateSearch);
    // The wait handled events: the timer kept firing until the Stop, and the Stop was seen.
    EXPECT_GE(ticks, 10);
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
    ASSERT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(rig.state.UpdateChecked, 0);
    EXPECT_EQ(rig.server.connectionCount(), c.makerSilent ? 1 : 0);
    EXPECT_EQ(rig.state.JobCount, 1);
    EXPECT_EQ(rig.state.JobResult(1), QByteArray());
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::White);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);

    // The next Start checks again.
    rig.seams.messages.clear();
    rig.net.mapToLoopback("www.zelvano.de");
    serveBody("0.7.0.2");
    rig.clickStart();
    EXPECT_EQ(updateRequests.load(), c.makerSilent ? 2 : 1);
    EXPECT_EQ(rig.state.UpdateChecked, 1);
    expectRunCompleted();
}

INSTANTIATE_TEST_SUITE_P(Stops, StopDuringTheCheck,
                         ::testing::Values(StopCase{"NameNeverResolves", -1, false},
                                           StopCase{"NameTakesEightSeconds", 8000, false},
                                           StopCase{"ServerSilent", 0, true}),
                         RowName());

struct LateReplyCase : NamedRow {
    double delayPasses;
    bool used;
};

struct LateReply : UpdateCheckTest, ::testing::WithParamInterface<LateReplyCase> {};

TEST_P(LateReply, CountsOnlyBeforeTheWaitBecomesOverdue)
{
    // One second, two passes: a reply within the first two passes counts; the wait becomes
    // overdue in its third pass, and a reply completing then does not.
    const LateReplyCase &c = GetParam();
    rig.state.SockTimeOut = 100000;
    makerReply = {HttpTestServer::okResponse("0.8.1"), Fault::Delay, passesMs(c.delayPasses)};
    rig.clickStart();
    EXPECT_EQ(questions(), c.used ? 1 : 0);
    EXPECT_EQ(rig.state.UpdateChecked, c.used ? 1 : 0);
    expectRunCompleted();
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, LateReply,
                         ::testing::Values(LateReplyCase{"InTheFirstPass", 0.6, true},
                                           LateReplyCase{"InThePassTheWaitBecomesOverdue", 2.4, false}),
                         RowName());

} // namespace
