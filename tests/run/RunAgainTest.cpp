#include "platform/Sockets.h"
#include "run/RunText.h"
#include "support/CellColors.h"
#include "support/RunRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the window went through before the run: whatever it was, the run is whole.
struct BeforeCase {
    const char *name;
    std::function<void(RunRig &)> before;
};

void PrintTo(const BeforeCase &c, std::ostream *os)
{
    *os << c.name;
}

struct RunAgain : ::testing::TestWithParam<BeforeCase> {};

TEST_P(RunAgain, HandsOutEveryJobAndColoursEveryCell)
{
    // Each answer comes in the pass after its request, so busy slots see passes counted.
    RunRig rig([](const QByteArray &) {
        return HttpTestServer::Reply{HttpTestServer::okResponse("www.kunde.de"), HttpTestServer::Fault::Delay, 700};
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

INSTANTIATE_TEST_SUITE_P(
    Before, RunAgain,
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
    [](const ::testing::TestParamInfo<BeforeCase> &param) { return std::string(param.param.name); });

} // namespace
