#include "run/RunText.h"
#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace {

// What the window went through before the run: whatever it was, the run is whole.
struct BeforeCase : NamedRow {
    std::function<void(RunRig &)> before;
};

struct RunAgain : ::testing::TestWithParam<BeforeCase> {};

TEST_P(RunAgain, HandsOutEveryJobAndColoursEveryCell)
{
    // Each answer comes in the pass after its request, so busy slots see passes counted.
    RunRig rig([](const QByteArray &) {
        return HttpTestServer::Reply{HttpTestServer::okResponse("www.kunde.de"), HttpTestServer::Fault::Delay,
                                     passesMs(1.4)};
    });
    rig.setQuery(QStringLiteral("abc"));
    rig.setAddress(QStringLiteral("www.kunde.de"));
    // Four jobs: more than one pass can hand out.
    rig.tickOnly({1, 2});
    rig.setPages(2);
    GetParam().before(rig);

    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 4);
    EXPECT_EQ(rig.server.connectionCount(), 4);
    for (int engine : {1, 2}) {
        for (int page : {1, 2})
            EXPECT_EQ(rig.cellColor(engine, page), Drawn::Green) << "engine " << engine << " page " << page;
    }
    EXPECT_EQ(rig.messageCount(RunText::Finished), 1);
    EXPECT_EQ(Sockets::startupCount(), 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Before, RunAgain,
                         ::testing::Values(BeforeCase{"StopClickedWhileIdle", [](RunRig &rig) { rig.clickStop(); }},
                                           // What a window open for weeks has counted on its idle slots.
                                           BeforeCase{"LongIdleTime",
                                                      [](RunRig &rig) {
                                                          for (int k = 1; k <= 3; ++k)
                                                              rig.state.Slot[k].IdleTicks = 1e9;
                                                      }},
                                           BeforeCase{"StopAndLongIdleTime",
                                                      [](RunRig &rig) {
                                                          rig.clickStop();
                                                          for (int k = 1; k <= 3; ++k)
                                                              rig.state.Slot[k].IdleTicks = 1e9;
                                                      }}),
                         RowName());

// Answers of a run are received into the memory the last run's answers held: each must hold
// its own bytes and nothing of the old ones, and the run gives back whatever it did not use.
TEST(RunAgainInUsedMemory, EveryAnswerHoldsItsOwnBytes)
{
    constexpr qsizetype kMiB = qsizetype(1) << 20;
    RunRig rig;
    const QByteArray named = HttpTestServer::okResponse(QByteArray(3 * kMiB, 'x') + " www.kunde.de");
    const QByteArray unnamed = HttpTestServer::okResponse(QByteArray(kMiB, 'y'));

    struct Round {
        const QByteArray &reply;
        int pages;
        std::initializer_list<int> engines;
        std::uint32_t color;
    };
    // Long answers naming the address, then shorter ones without it over their memory, then
    // fewer jobs than there are blocks left from before.
    const Round rounds[] = {{named, 2, {1, 2}, Drawn::Green},
                            {unnamed, 2, {1, 2}, Drawn::Grey},
                            {named, 2, {1, 2}, Drawn::Green},
                            {unnamed, 1, {3}, Drawn::Grey}};
    int round = 0;
    for (const Round &r : rounds) {
        ++round;
        rig.server.setReply({r.reply});
        rig.prepare(QStringLiteral("abc"), QStringLiteral("www.kunde.de"), r.pages, r.engines);
        rig.clickStart();

        ASSERT_EQ(rig.state.JobCount, int(r.pages * r.engines.size())) << "round " << round;
        for (int j = 1; j <= rig.state.JobCount; ++j) {
            EXPECT_TRUE(rig.state.JobResult(j) == r.reply) << "round " << round << " job " << j;
            EXPECT_EQ(rig.cellColor(rig.state.JobEngine[j], rig.state.JobPage[j]), r.color)
                << "round " << round << " job " << j;
        }
        EXPECT_EQ(rig.state.SpareAnswers.count(), 0u) << "round " << round;
    }
}

} // namespace
