#include "fetch/RequestText.h"
#include "run/GridPainter.h"
#include "run/RunText.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/FailingRoute.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/Wait.h"
#include "system/Sockets.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace {

using Fault = HttpTestServer::Fault;

// The address the runs search for. A reply either carries it or names elsewhere.de instead, so a
// green or grey cell tells which reply its job received.
const QByteArray kAddress = "meine-seite.de";

struct Dispatch {
    int job, slot, pass;
};

QByteArray hostOf(const QByteArray &request)
{
    // The line break before the name ties the match to the start of a header line. The pattern is
    // 8 bytes long, so at + 8 is the first byte of the host name, which runs to the next line
    // break. A request without the header gives an empty host.
    const int at = request.indexOf("\r\nHost: ");
    if (at < 0)
        return {};
    const int start = at + 8;
    return request.mid(start, request.indexOf("\r\n", start) - start);
}

// Google's pages and Altavista's third page contain the address, no other page does.
HttpTestServer::Reply searchEngineReply(const QByteArray &request)
{
    // The blank in the pattern is the one between the path and "HTTP/1.0" in the request line, so
    // the parameter must be the last one and its value exactly 20; a value of 200 would not match.
    const bool found = hostOf(request) == "www.google.de" || request.contains("&stq=20 ");
    return {HttpTestServer::okResponse("<html>result " + (found ? kAddress : QByteArray("elsewhere.de")) + "</html>")};
}

class RunDriverTest : public ::testing::Test
{
protected:
    // Has to be called before the click on Start, since jobs handed out earlier are not recorded.
    // The list is not cleared here; a test that records several runs would find their jobs one
    // after the other.
    void record(RunRig &)
    {
        watch.emplace([this](int job, int slot, int pass) { dispatched.push_back({job, slot, pass}); });
    }

    // The completion texts were shown once and nothing of the run is left open.
    static void expectFinishedAndClean(RunRig &rig, int fdsBefore)
    {
        // The ASSERT keeps messages[0] from being read out of an empty list, but being in a helper
        // it leaves only the helper, not the calling test. The server has to be idle before the
        // descriptors are counted: it runs in this process, and a connection it still holds would
        // be counted as a leak of the run.
        EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
        ASSERT_EQ(rig.seams.messages.size(), 1u);
        EXPECT_EQ(rig.seams.messages[0].text, RunText::Finished);
        EXPECT_EQ(Sockets::openSocketCount(), 0);
        EXPECT_EQ(Sockets::startupCount(), 0);
        ASSERT_TRUE(rig.server.waitUntilIdle());
        EXPECT_EQ(openFdCount(), fdsBefore);
    }

    // The watch's callback writes into this list. The list is declared first, so it is destroyed
    // last and outlives the callback.
    std::vector<Dispatch> dispatched;
    std::optional<DispatchWatch> watch;
};

// SockTimeOut counts in passes of half a second: 100000 is a limit of one second, which
// a busy slot passes at the end of its third pass. The late answer comes long after that,
// yet well before three passes of any other length would end. Real passes: these rows hold
// the limit to the clock.
struct TimeLimitCase : NamedRow {
    HttpTestServer::Reply reply;
    // The expected colour also picks the check of the clock: a red row must last at least the full
    // second.
    std::uint32_t color;
};

struct TimeLimit : ::testing::TestWithParam<TimeLimitCase> {};

// With passes of 500 ms the third one ends at about 1500 ms. An answer after 600 ms arrives in the
// second pass and is taken; one after 3000 ms comes when the slot has long been given up.
TEST_P(TimeLimit, OneSecondSettingTakesAnAnswerWithinItAndFailsTheSlotSoonAfter)
{
    RunRig rig;
    PassLength realPasses{500};
    rig.server.setReply(GetParam().reply);
    rig.state.SockTimeOut = 100000;
    rig.prepare(QStringLiteral("abc"), QString::fromLatin1(kAddress), 1, {2});

    QElapsedTimer clock;
    clock.start();
    rig.clickStart();
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(rig.cellColor(2, 1), GetParam().color);
    // There is a lower limit only for the failing rows, as an answer after 600 ms may rightly end
    // the run in less than a second.
    if (GetParam().color == Drawn::Red) {
        EXPECT_GE(elapsed, 1000) << "the slot gave up before its time limit";
    }
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimeLimit,
    ::testing::Values(
        TimeLimitCase{"AnswerAfter600Ms", {HttpTestServer::okResponse(kAddress), Fault::Delay, 600}, Drawn::Green},
        TimeLimitCase{"AnswerAfter3000Ms", {HttpTestServer::okResponse(kAddress), Fault::Delay, 3000}, Drawn::Red},
        TimeLimitCase{"NoAnswer", {QByteArray(), Fault::NeverAnswer}, Drawn::Red}),
    RowName());

TEST_F(RunDriverTest, FortyJobsGoOutInIndexOrderAtMostThreePerPass)
{
    RunRig rig(searchEngineReply);
    // Real passes: the pacing a search engine sees is half a second per pass.
    PassLength realPasses{500};
    // Five pages with no list of engines means eight engines times five pages, the 40 jobs
    // asserted below. The query of two words makes the request lines checked later contain a blank
    // that had to be encoded.
    rig.prepare(QStringLiteral("zwei Worte"), QString::fromLatin1(kAddress), 5);
    record(rig);
    // At each job's end every busy slot holds one start-up, and the freed one none.
    int ended = 0;
    const SlotFreedWatch freed([&](int, int job) {
        ++ended;
        int busy = 0;
        for (int k = 1; k <= kFetchSlots; ++k)
            busy += rig.state.Slot[k].Job != 0 ? 1 : 0;
        EXPECT_EQ(Sockets::startupCount(), busy) << "job " << job;
        EXPECT_LE(Sockets::openSocketCount(), busy) << "job " << job;
    });
    // Taken once the rig stands, so that the descriptors of its server are in both counts and only
    // those opened by the run can make a difference.
    const int fdsBefore = openFdCount();

    QElapsedTimer clock;
    clock.start();
    rig.clickStart();
    const qint64 elapsed = clock.elapsed();

    ASSERT_EQ(rig.state.JobCount, 40);
    ASSERT_EQ(dispatched.size(), 40u);
    EXPECT_EQ(ended, 40);
    std::map<int, int> perPass;
    // Slots count from 1, so entry 0 stays unused. The zeros mean "no job yet": the first pass is
    // 1, and the check for a later pass holds for a slot's first job too.
    std::array<int, kFetchSlots + 1> lastPassOfSlot{};
    for (size_t i = 0; i < dispatched.size(); ++i) {
        const Dispatch &d = dispatched[i];
        EXPECT_EQ(d.job, int(i) + 1);
        ++perPass[d.pass];
        // A slot freed during a pass takes its next job only in a later pass.
        EXPECT_GT(d.pass, lastPassOfSlot[size_t(d.slot)]) << "job " << d.job;
        lastPassOfSlot[size_t(d.slot)] = d.pass;
    }
    for (const auto &[pass, count] : perPass)
        EXPECT_LE(count, 3) << "pass " << pass;

    // The server saw the jobs' requests in the same order.
    const auto requests = rig.server.requests();
    // Guards the index j - 1 in the loop: with fewer requests it would read past the end of the
    // list.
    ASSERT_EQ(requests.size(), 40u);
    for (int j = 1; j <= 40; ++j) {
        const QByteArray line = "GET /" + UrlPath(rig.state.JobUrl[j]).toLatin1() + " HTTP/1.0\r\n";
        EXPECT_TRUE(requests[size_t(j - 1)].startsWith(line)) << "job " << j;
    }

    // Seen from the server: never more than three requests within half a second, and the
    // forty spread over fourteen passes at least.
    std::vector<qint64> arrivals = rig.server.requestTimesMs();
    ASSERT_EQ(arrivals.size(), 40u);
    // A request that never completed has a negative time. Sorting brings it to the front, so the
    // one check of the first entry covers the whole list. The distances below need the sorted
    // order as well.
    std::sort(arrivals.begin(), arrivals.end());
    ASSERT_GE(arrivals.front(), 0) << "a request never completed";
    // Half a pass leaves room for a server thread that reads a request late.
    for (size_t i = 3; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 3], 250) << "requests " << i - 2 << " to " << i + 1 << " in one pass";
    // Forty jobs at three a pass fill 13 passes and leave one job for a fourteenth. From the first
    // pass to the fourteenth are 13 steps of 500 ms, 6500 ms; one pass is taken off for late
    // reading, which leaves 6000 ms.
    EXPECT_GE(arrivals.back() - arrivals.front(), 13 * 500 - 500);
    // Fourteen dispatch passes and one drain pass of 500 ms each, less the timer's rounding.
    EXPECT_GE(elapsed, 7450);

    for (int j = 1; j <= 40; ++j) {
        const int engine = rig.state.JobEngine[j];
        const int page = rig.state.JobPage[j];
        // The same rule as in searchEngineReply, put in engine numbers: engine 2 is Google and
        // finds the address on each page, engine 1 is Altavista and finds it on page 3 only.
        const bool found = engine == 2 || (engine == 1 && page == 3);
        EXPECT_EQ(rig.cellColor(engine, page), found ? Drawn::Green : Drawn::Grey)
            << "engine " << engine << " page " << page;
    }
    expectFinishedAndClean(rig, fdsBefore);

    std::cout << "[ MEASURE  ] 40 jobs in " << elapsed << " ms over " << perPass.size()
              << " dispatch passes (pacing minimum 7500 ms)" << std::endl;
}

TEST_F(RunDriverTest, StopInMidRunLeavesUnfinishedJobsYellow)
{
    // Page 1 of every engine (jobs 1..8) is answered, every later page keeps its slot waiting.
    RunRig rig([](const QByteArray &request) {
        // Each entry is the end of one engine's request path for page 1, with the blank that
        // follows it in the request line. The blank matters: without it "&csr=" would also match a
        // later page that puts a value there, and that job would be answered instead of holding
        // its slot.
        static const QByteArray pageOneEnds[] = {"&what=de ", "&csr= ",      "&what=german_web ",
                                                 "&col=all ", "&c=web.de ",  "&cat=de_spkr ",
                                                 "&hs=s ",    "&country=de "};
        for (const QByteArray &end : pageOneEnds) {
            if (request.contains(end))
                return searchEngineReply(request);
        }
        return HttpTestServer::Reply{QByteArray(), Fault::NeverAnswer};
    });
    rig.prepare(QStringLiteral("abc"), QString::fromLatin1(kAddress), 3);
    record(rig);
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&rig] {
        // Jobs go out in index order, and a slot takes a new one only after its old one has ended.
        // Once all three slots hold job 9 or later, jobs 1 to 8 are therefore finished and 9 to 11
        // are waiting, so the colours after Stop do not depend on timing.
        if (rig.state.Slot[1].Job >= 9 && rig.state.Slot[2].Job >= 9 && rig.state.Slot[3].Job >= 9)
            rig.clickStop();
    });
    stopper.start(20);
    const int fdsBefore = openFdCount();

    rig.clickStart();
    stopper.stop();

    ASSERT_EQ(rig.state.JobCount, 24);
    for (int j = 1; j <= 24; ++j) {
        const int engine = rig.state.JobEngine[j];
        const int page = rig.state.JobPage[j];
        // White is for jobs 12 to 24, which no slot had taken when Stop was clicked. Jobs 9 to 11
        // were under way and stay yellow: stopping does not count as a failure, and their stored
        // result remains the waiting marker.
        std::uint32_t expected = Drawn::White;
        if (j <= 8)
            expected = engine == 2 ? Drawn::Green : Drawn::Grey;
        else if (j <= 11)
            expected = Drawn::Yellow;
        EXPECT_EQ(rig.cellColor(engine, page), expected) << "job " << j;
    }
    EXPECT_EQ(dispatched.size(), 11u);
    EXPECT_EQ(rig.state.JobResult(10), JobMarker::Waiting);
    expectFinishedAndClean(rig, fdsBefore);
}

TEST_F(RunDriverTest, ConnectionFailureTurnsRedWithinItsPassWithItsHostInTheStatusBar)
{
    RunRig rig(searchEngineReply);
    rig.net.mapUnresolvable("www.altavista.de");
    rig.prepare(QStringLiteral("abc"), QString::fromLatin1(kAddress), 1, {1, 2, 3, 4});
    struct Seen {
        // A snapshot taken at the moment a job is handed out. The cell is that of engine 1, page 1
        // whichever job goes out, so the entries show how the failing job's cell changes from one
        // dispatch to the next.
        int job, slot, pass;
        std::optional<std::uint32_t> firstCell;
        QString status;
    };
    std::vector<Seen> seen;
    const DispatchWatch watchDispatch([&](int job, int slot, int pass) {
        seen.push_back({job, slot, pass, rig.cellColor(1, 1), rig.window.statusText()});
    });

    rig.clickStart();

    ASSERT_EQ(seen.size(), 4u);
    // The lookup answers from the event loop, so the cell is still on its way here.
    EXPECT_EQ(seen[0].firstCell, Drawn::Yellow);
    EXPECT_EQ(seen[0].status, RunText::requested(QStringLiteral("www.altavista.de")));
    EXPECT_EQ(seen[1].status, RunText::requested(QStringLiteral("www.google.de")));
    // Red before the next pass, which hands the freed slot the fourth job.
    EXPECT_EQ(seen[3].pass, 2);
    // Four jobs for three slots: the fourth has to wait for the second pass. It gets slot 1
    // because the failed lookup freed that slot, and by then the cell is already red.
    EXPECT_EQ(seen[3].slot, 1);
    EXPECT_EQ(seen[3].firstCell, Drawn::Red);
    EXPECT_EQ(rig.state.jobFailure(1), JobFailure::NameNotFound);
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Red);
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
}

TEST_F(RunDriverTest, NoEngineTickedStillCompletes)
{
    // With no engine ticked there are no jobs. The run must still reach its end and show the
    // completion texts, without opening a connection.
    RunRig rig;
    rig.setQuery(QStringLiteral("abc"));
    rig.tickOnly({});
    record(rig);
    rig.clickStart();

    EXPECT_EQ(rig.state.JobCount, 0);
    EXPECT_TRUE(dispatched.empty());
    EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
    EXPECT_EQ(rig.server.connectionCount(), 0);
}

TEST_F(RunDriverTest, SecondStartDuringARunIsIgnored)
{
    RunRig rig(searchEngineReply);
    rig.setQuery(QStringLiteral("abc"));
    rig.setPages(2);
    record(rig);
    int clicks = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        // Only clicks during a run count here: one on an idle window would rightly start another
        // run. Had a click been obeyed, there would be more than the 16 jobs of eight engines and
        // two pages, or their order would start again.
        if (frmZLVTesting::runDriver(rig.window).runActive() && clicks < 3) {
            ++clicks;
            rig.clickStart();
        }
    });
    again.start(passesMs(0.2));
    rig.clickStart();
    again.stop();

    // Without this the test would pass even if the run had ended before the timer clicked once.
    EXPECT_GT(clicks, 0);
    ASSERT_EQ(dispatched.size(), 16u);
    for (size_t i = 0; i < dispatched.size(); ++i)
        EXPECT_EQ(dispatched[i].job, int(i) + 1);
    EXPECT_EQ(rig.server.connectionCount(), 16);
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
}

TEST_F(RunDriverTest, ClosingTheWindowEndsTheRunWithoutTouchingIt)
{
    RunRig rig;
    rig.server.setReply({QByteArray(), Fault::NeverAnswer});
    rig.setQuery(QStringLiteral("abc"));
    record(rig);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Three jobs fill the three slots, and the silent server keeps them busy. The window is
        // thus closed with requests open, and no fourth job may follow.
        if (dispatched.size() >= 3)
            rig.window.CloseMainWindow();
    });
    closer.start(20);

    rig.clickStart();
    closer.stop();

    EXPECT_TRUE(rig.window.windowClosed());
    EXPECT_EQ(dispatched.size(), 3u);
    EXPECT_TRUE(rig.seams.messages.empty());
    EXPECT_NE(rig.window.statusText(), RunText::FinishedStatus);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_TRUE(rig.server.waitUntilIdle());
}

TEST_F(RunDriverTest, TheUpdateCheckBorrowsJobOneAndTheRunThenFetchesItAfresh)
{
    RunRig rig([](const QByteArray &request) {
        // This reply names the searched address on purpose. If job 1 kept it instead of fetching
        // its own page, the Altavista cell would be green; the grey expected below proves the
        // fresh fetch.
        if (request.startsWith("GET /dadazozevuv.udi "))
            return HttpTestServer::Reply{HttpTestServer::okResponse("0.7.0.2 " + kAddress)};
        return searchEngineReply(request);
    });
    rig.net.mapToLoopback("www.zelvano.de");
    rig.prepare(QStringLiteral("abc"), QString::fromLatin1(kAddress), 1, {1, 2});
    // Zero makes the run begin with the update check, and 1 afterwards marks it as done. The check
    // is no dispatch: the server sees three requests while the watch reports two jobs.
    rig.state.UpdateChecked = 0;
    record(rig);
    const int fdsBefore = openFdCount();

    rig.clickStart();

    // The check went first, on its own connection; job 1 is the engine's page, not the reply.
    const auto requests = rig.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].startsWith("GET /dadazozevuv.udi HTTP/1.0\r\n"));
    EXPECT_EQ(hostOf(requests[1]), "www.altavista.de");
    EXPECT_EQ(hostOf(requests[2]), "www.google.de");
    ASSERT_EQ(dispatched.size(), 2u);
    EXPECT_EQ(dispatched[0].job, 1);
    EXPECT_EQ(dispatched[0].slot, 1);
    EXPECT_EQ(rig.state.UpdateChecked, 1);
    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Grey);
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    expectFinishedAndClean(rig, fdsBefore);
}

TEST_F(RunDriverTest, WaitForSlotGivesUpAfterTheTimeLimit)
{
    RunRig rig;
    rig.server.setReply({QByteArray(), Fault::NeverAnswer});
    rig.state.SockTimeOut = 100000;
    RunDriver &driver = frmZLVTesting::runDriver(rig.window);
    // No run is active, so nothing has assigned the slot. The test does by hand what a dispatch
    // does: it enters the job in the slot and then sends the request.
    rig.state.Slot[1].Job = 1;
    frmZLVTesting::fetcher(rig.window).SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("x"));

    // False means that the time limit was reached. The wait itself cleans nothing up: job and
    // socket stay in the slot until the caller passes it to TimeOutSlot, which stores the marker
    // and the reason and closes the socket and its start-up.
    EXPECT_FALSE(driver.waitForSlot(1));
    EXPECT_GT(rig.state.Slot[1].IdleTicks, 2.0);
    EXPECT_EQ(rig.state.Slot[1].Job, 1);
    EXPECT_NE(rig.state.Slot[1].Socket, 0);
    EXPECT_EQ(rig.server.connectionCount(), 1);

    driver.TimeOutSlot(1);
    EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
    EXPECT_EQ(rig.state.jobFailure(1), JobFailure::TimedOut);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

TEST_F(RunDriverTest, StartForgetsTheAnswersOfTheLastRun)
{
    RunRig rig(searchEngineReply);
    rig.setQuery(QStringLiteral("abc"));
    rig.setPages(1);
    rig.tickOnly({1, 2, 3});
    rig.clickStart();
    ASSERT_EQ(rig.state.JobCount, 3);
    for (int j = 1; j <= 3; ++j)
        ASSERT_TRUE(rig.state.JobResult(j).startsWith("HTTP/1.0 200 OK")) << "job " << j;

    // The second run has one job, so jobs 2 and 3 are not overwritten by new answers. They are
    // empty afterwards only because Start clears the old results.
    rig.tickOnly({2});
    rig.clickStart();
    ASSERT_EQ(rig.state.JobCount, 1);
    EXPECT_TRUE(rig.state.JobResult(1).startsWith("HTTP/1.0 200 OK"));
    for (int j = 2; j <= 100; ++j)
        EXPECT_TRUE(rig.state.JobResult(j).isEmpty()) << "job " << j;
}

TEST_F(RunDriverTest, ARunHoldsAtMostHalfAGibibyteOfAnswersAndGivesThemBackWithoutAStall)
{
    // Ten answers of 60 000 000 bytes each, each below the limit of one answer: eight fit
    // into 536870912 bytes, a ninth would not.
    const QByteArray big = HttpTestServer::okResponse(QByteArray(60000000 - 44, 'x'));
    // The 44 bytes taken off the body are the length of the reply's head. The limits below rest on
    // the exact total: eight answers make 480000000 bytes, a ninth would make 540000000 and exceed
    // 536870912.
    ASSERT_EQ(big.size(), 60000000);
    RunRig rig([big](const QByteArray &) { return HttpTestServer::Reply{big}; });
    rig.setQuery(QStringLiteral("abc"));
    rig.setPages(2);
    rig.tickOnly({1, 2, 3, 4, 5});
    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 10);
    int whole = 0;
    int tooLarge = 0;
    qsizetype held = 0;
    for (int j = 1; j <= 10; ++j) {
        const QByteArray &result = rig.state.JobResult(j);
        held += result.size();
        if (result.size() == big.size() && result == big)
            ++whole;
        else if (result == JobMarker::Timeout && rig.state.jobFailure(j) == JobFailure::AnswerTooLarge)
            ++tooLarge;
    }
    // Counted instead of tied to job numbers, since which answers find room depends on the order
    // in which they arrive. The two refused ones carry the timeout marker, and only the failure
    // reason tells them from a real time-out.
    EXPECT_EQ(whole, 8);
    EXPECT_EQ(tooLarge, 2);
    EXPECT_LE(held, 536870912);
    EXPECT_EQ(Sockets::startupCount(), 0);

    // The next Start lets go of 480 MB while the window keeps ticking.
    rig.tickOnly({2});
    rig.setPages(1);
    rig.setAddress(QString::fromLatin1(kAddress));
    // The handler is replaced so that the second run receives small answers. Its measured time is
    // then that of letting go of the old answers, not of receiving new ones.
    rig.server.setHandler(searchEngineReply);
    QElapsedTimer clock;
    qint64 firstDispatch = -1;
    const DispatchWatch watchDispatch([&](int, int, int) {
        if (firstDispatch < 0)
            firstDispatch = clock.elapsed();
    });
    TickWatch ticks;
    ticks.start(10);
    clock.start();
    rig.clickStart();
    const qint64 longestGap = ticks.stop();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    for (int j = 2; j <= 10; ++j)
        EXPECT_TRUE(rig.state.JobResult(j).isEmpty()) << "job " << j;
    // Generous: freeing on the GUI thread would not exceed it either, on a fast machine.
    EXPECT_LT(longestGap, 1000);
    std::cout << "[ MEASURE  ] Start after a run of 480 MB: first job out after " << firstDispatch
              << " ms, longest gap between 10 ms ticks " << longestGap << " ms" << std::endl;
}

// What keeps the slots waiting, and what the user does meanwhile.
enum class Stall { SilentProxyName, SlowProxyName, ProxyQueueFull, SilentServer };
enum class Action { Stop, CloseWindow };

struct StallCase : NamedRow {
    Stall stall;
    Action action;
};

struct StalledRun : ::testing::TestWithParam<StallCase> {};

TEST_P(StalledRun, TheWindowStaysAliveAndTheRunEndsSoonAfterTheClick)
{
    const StallCase &c = GetParam();
    RunRig rig;
    // Filled only for the full queue, but declared out here so that it lasts until the end of the
    // test; inside the switch it would be gone before the run starts. Coming after the rig, it is
    // also destroyed before it.
    std::optional<RouteSetup> queueFull;
    switch (c.stall) {
    case Stall::SilentProxyName:
    case Stall::SlowProxyName:
        // The delay -1 stands for a name that is never answered. The slow name takes 16 passes,
        // well beyond the 8 allowed after the click, so a run that waited for its lookup would
        // fail the test.
        rig.net.mapToLoopback("proxy.test", c.stall == Stall::SlowProxyName ? passesMs(16) : -1);
        rig.state.ProxyServer = QStringLiteral("proxy.test");
        rig.state.ProxyPort = QString::number(rig.server.port());
        break;
    case Stall::ProxyQueueFull:
        queueFull.emplace(rig, Route::ProxyQueueFull);
        ASSERT_TRUE(queueFull->ready()) << "the listener's queue did not fill";
        break;
    case Stall::SilentServer:
        rig.server.setReply({QByteArray(), Fault::NeverAnswer});
        break;
    }
    // The default time limit, a minute: only the click can end these runs soon.
    rig.state.SockTimeOut = 6000000;
    rig.setQuery(QStringLiteral("abc"));
    rig.setPages(1);
    // One job more than there are slots. The fourth must never be handed out, and its result is
    // still empty at the end.
    rig.tickOnly({1, 2, 3, 4});

    QElapsedTimer clock;
    qint64 clickedAt = -1;
    QTimer click;
    click.setSingleShot(true);
    QObject::connect(&click, &QTimer::timeout, [&] {
        // Noted before the click is carried out, so the time up to the end of the run includes the
        // work done by Stop or by closing. The start value -1 shows a click that never came.
        clickedAt = clock.elapsed();
        if (c.action == Action::Stop)
            rig.clickStop();
        else
            rig.window.CloseMainWindow();
    });
    // In the second pass, with all three slots waiting.
    click.start(passesMs(1.6));
    TickWatch ticks;
    ticks.start(50);
    clock.start();

    rig.clickStart();
    const qint64 ended = clock.elapsed();
    const qint64 longestGap = ticks.stop();

    ASSERT_GE(clickedAt, 0) << "the click never came";
    // The run ends within two passes of the click; the stalls last sixteen passes or for
    // ever, and the time limit is 120 passes.
    EXPECT_LT(ended - clickedAt, passesMs(8));
    EXPECT_LT(longestGap, 1000);
    std::cout << "[ MEASURE  ] " << c.name << ": click to end of run " << ended - clickedAt
              << " ms, longest gap between 50 ms ticks " << longestGap << " ms" << std::endl;

    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(rig.state.JobResult(j), JobMarker::Waiting) << "job " << j;
    EXPECT_EQ(rig.state.JobResult(4), QByteArray());
    for (int k = 1; k <= kFetchSlots; ++k)
        EXPECT_EQ(rig.state.Slot[k].Job, 0) << "slot " << k;
    if (c.action == Action::Stop) {
        EXPECT_EQ(rig.window.statusText(), RunText::FinishedStatus);
        EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
        for (int e = 1; e <= 3; ++e)
            EXPECT_EQ(rig.cellColor(e, 1), Drawn::Yellow) << "engine " << e;
    } else {
        EXPECT_TRUE(rig.window.windowClosed());
        EXPECT_TRUE(rig.seams.messages.empty());
    }
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    // A lookup may still be unanswered when the run ends, as with the name that never resolves. It
    // has to be given up with its slot, not left behind.
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

const StallCase kStallCases[] = {
    {"StopWhileTheProxyNameNeverResolves", Stall::SilentProxyName, Action::Stop},
    {"StopWhileTheProxyNameTakesSixteenPasses", Stall::SlowProxyName, Action::Stop},
    {"StopWhileTheProxyQueueIsFull", Stall::ProxyQueueFull, Action::Stop},
    {"StopWhileTheServerIsSilent", Stall::SilentServer, Action::Stop},
    {"CloseWhileTheProxyNameNeverResolves", Stall::SilentProxyName, Action::CloseWindow},
    {"CloseWhileTheProxyQueueIsFull", Stall::ProxyQueueFull, Action::CloseWindow},
};

INSTANTIATE_TEST_SUITE_P(Stalls, StalledRun, ::testing::ValuesIn(kStallCases), RowName());

} // namespace
