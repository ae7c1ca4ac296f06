#include "run/RunText.h"
#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "support/SeamGuards.h"
#include "support/Spoken.h"
#include "support/Wait.h"
#include "system/Sockets.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Fault = HttpTestServer::Fault;
using Reply = HttpTestServer::Reply;

constexpr qsizetype kMiB = qsizetype(1) << 20;

// A page of two mebibytes that names the address at its end.
QByteArray largePage()
{
    return HttpTestServer::okResponse(QByteArray(2 * kMiB, 'x') + "<a href=\"http://www.kunde.de/\">");
}

// How the run ends with memory no answer took: every large block of it must go back.
enum class Leftover { JobsFailInTheMemoryOfTheLastRun, StoppedWhileLargeAnswersArrive };

struct LeftoverCase : NamedRow {
    Leftover leftover;
};

struct RunEnd : ::testing::TestWithParam<LeftoverCase> {};

TEST_P(RunEnd, KeepsNoMemoryForReuse)
{
    RunRig rig;
    const RefusingPort refusing;
    const QByteArray page = largePage();
    int jobs = 0;
    switch (GetParam().leftover) {
    case Leftover::JobsFailInTheMemoryOfTheLastRun:
        // Four answers of 2 MiB; then four jobs that are refused, each in the memory of one.
        rig.server.setReply({page});
        rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 2, {1, 2});
        rig.clickStart();
        ASSERT_EQ(rig.state.JobCount, 4);
        for (int j = 1; j <= 4; ++j)
            ASSERT_TRUE(rig.state.JobResult(j) == page) << "job " << j;
        rig.seams.messages.clear();
        rig.net.setDirectPort(refusing.port());
        rig.clickStart();
        jobs = 4;
        for (int j = 1; j <= jobs; ++j) {
            EXPECT_EQ(rig.state.jobFailure(j), JobFailure::ConnectRefused) << "job " << j;
            EXPECT_EQ(rig.cellColor(rig.state.JobEngine[j], rig.state.JobPage[j]), Drawn::Red) << "job " << j;
        }
        break;
    case Leftover::StoppedWhileLargeAnswersArrive: {
        // Three answers stop after more than 2 MiB each for longer than the test waits; then Stop.
        rig.server.setReply({page, Fault::SplitPause, 10000, 64, 2 * kMiB + 10});
        rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {1, 2, 3});
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&rig] {
            bool allLarge = true;
            for (int k = 1; k <= kFetchSlots; ++k)
                allLarge = allLarge && rig.state.Slot[k].Job != 0 && rig.state.Slot[k].ReceiveBuffer.size() > 2 * kMiB;
            if (allLarge)
                rig.clickStop();
        });
        stopper.start(20);
        rig.clickStart();
        stopper.stop();
        jobs = 3;
        for (int j = 1; j <= jobs; ++j)
            EXPECT_EQ(rig.state.JobResult(j), JobMarker::Waiting) << "job " << j;
        break;
    }
    }

    ASSERT_EQ(rig.state.JobCount, jobs);
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
    // The program sits idle now: no block is kept for answers that are not coming.
    EXPECT_EQ(rig.state.SpareAnswers.count(), 0u);
    EXPECT_EQ(rig.state.SpareAnswers.take().capacity(), 0);
    // Nor does a slot hold memory of its own beside the results.
    for (int k = 1; k <= kFetchSlots; ++k)
        EXPECT_EQ(rig.state.Slot[k].ReceiveBuffer.capacity(), 0) << "slot " << k;
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, RunEnd,
    ::testing::Values(LeftoverCase{"JobsFailInTheMemoryOfTheLastRun", Leftover::JobsFailInTheMemoryOfTheLastRun},
                      LeftoverCase{"StoppedWhileLargeAnswersArrive", Leftover::StoppedWhileLargeAnswersArrive}),
    RowName());

// Memory runs out while the links of a small answer (read at once) and of a large one (read on a
// thread of its own) are kept: the run goes on, each cell keeps the colour of its bytes and says
// its links were not read; the next run reads them again.
TEST(LinksOfARun, MemoryRunningOutWhileTheyAreReadLeavesTheColourAndSaysSo)
{
    RunRig rig([](const QByteArray &request) {
        const bool large = request.contains("\r\nHost: www.google.de\r\n");
        return HttpTestServer::Reply{large ? largePage()
                                           : HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">Kunde</a>")};
    });
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {1, 2});
    FlexGrid &grid = rig.window.grid();
    const char *const names[] = {"", "Altavista.de", "Google.de"};
    {
        std::atomic<int> refused{0};
        const LinkKeepWatch full([&refused](QByteArrayView) {
            ++refused;
            throw std::bad_alloc();
        });
        rig.clickStart();
        EXPECT_EQ(refused.load(), 2);
    }
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
    for (int e : {1, 2}) {
        EXPECT_EQ(rig.cellColor(e, 1), Drawn::Green) << names[e];
        EXPECT_EQ(spoken(grid, rig.state.EngineRow[size_t(e)], 1),
                  std::string(names[e])
                      + ", Seite 1: Adresse gefunden\nErgebnislinks nicht gelesen: zu wenig Arbeitsspeicher");
    }

    rig.clickStart();
    for (int e : {1, 2}) {
        EXPECT_EQ(
            spoken(grid, rig.state.EngineRow[size_t(e)], 1),
            std::string(names[e])
                + ", Seite 1: Adresse gefunden, Platz 1 (insgesamt 1): http://www.kunde.de/\n1 Ergebnis auf der Seite");
    }
}

// The Start after a run of ten 2 MiB answers gives nine of them back (one is kept for the new
// run's only job). Each block is made to take 300 ms to go back, as unmapping does on a busy
// machine: were the GUI thread to free them, or to wait for the thread that does, the window
// would stand still for at least 9 x 300 ms, however fast the machine; noise only adds to that.
TEST(LargeBlocksOfARun, GoBackOffTheGuiThreadWhileTheWindowTicks)
{
    constexpr int kSlowReleaseMs = 300;
    constexpr int kReleased = 9;
    RunRig rig;
    const QByteArray page = largePage();
    rig.server.setReply({page});
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 2, {1, 2, 3, 4, 5});
    rig.clickStart();
    ASSERT_EQ(rig.state.JobCount, 10);
    for (int j = 1; j <= 10; ++j)
        ASSERT_TRUE(rig.state.JobResult(j) == page) << "job " << j;

    // Ticks of the window, counted where the release thread can read them.
    std::atomic<int> ticks{0};
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    struct Release {
        std::thread::id thread;
        qsizetype capacity;
        int ticksBefore;
        int ticksAfter;
    };
    std::mutex mutex;
    std::vector<Release> released;
    const std::thread::id guiThread = std::this_thread::get_id();
    const ReleaseWatch watch([&](qsizetype capacity) {
        const int before = ticks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowReleaseMs));
        const std::lock_guard<std::mutex> lock(mutex);
        released.push_back({std::this_thread::get_id(), capacity, before, ticks.load()});
    });
    auto releasedCount = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return int(released.size());
    };

    rig.seams.messages.clear();
    rig.server.setReply({HttpTestServer::okResponse("<a href=\"http://www.kunde.de/\">")});
    rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), 1, {2});
    TickWatch watchGaps;
    watchGaps.start(10);
    ticker.start(10);
    rig.clickStart();
    const bool allBack = pumpUntil([&] { return releasedCount() >= kReleased; }, 20000);
    ticker.stop();
    const qint64 longestGap = watchGaps.stop();

    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    EXPECT_TRUE(allBack) << releasedCount() << " of " << kReleased << " blocks went back on the release thread";
    const std::lock_guard<std::mutex> lock(mutex);
    int ticksWhileFreeing = 0;
    for (const Release &r : released) {
        EXPECT_NE(r.thread, guiThread) << "a block of " << r.capacity << " bytes was freed on the GUI thread";
        EXPECT_GE(r.capacity, 2 * kMiB);
        ticksWhileFreeing += r.ticksAfter - r.ticksBefore;
    }
    // A 10 ms timer ticks about 30 times in each block's 300 ms; a window held meanwhile, none.
    EXPECT_GE(ticksWhileFreeing, kReleased) << "the window stood still while its memory went back";
    EXPECT_LT(longestGap, kReleased * kSlowReleaseMs);
    std::cout << "[ MEASURE  ] release of " << released.size() << " blocks of 2 MiB at " << kSlowReleaseMs
              << " ms each: " << ticksWhileFreeing << " ticks of the window meanwhile, longest gap between 10 ms ticks "
              << longestGap << " ms" << std::endl;
}

} // namespace
