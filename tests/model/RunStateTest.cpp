#include "model/RunState.h"

#include <gtest/gtest.h>

namespace {

// A painter keeps verdicts by version, and a red cell's reason by job: both must follow
// every change of a job's result, and a new result must forget an old failure.
TEST(RunState, ResultsCountTheirVersionsAndFailuresKeepTheirReasonUntilTheNextResult)
{
    RunState state{};
    EXPECT_TRUE(state.JobResult(7).isEmpty());
    EXPECT_EQ(state.jobFailure(7), JobFailure::None);
    const std::uint64_t start = state.jobResultVersion(7);

    state.setJobResult(7, QByteArrayLiteral("s"));
    state.failJob(7, JobFailure::ConnectRefused);
    EXPECT_EQ(state.JobResult(7), QByteArrayLiteral("##TIMEOUT##"));
    EXPECT_EQ(state.jobFailure(7), JobFailure::ConnectRefused);
    EXPECT_EQ(state.jobResultVersion(7), start + 2);

    state.setJobResult(7, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\nx"));
    EXPECT_EQ(state.jobFailure(7), JobFailure::None);
    EXPECT_EQ(state.jobResultVersion(7), start + 3);
    // Other jobs are untouched.
    EXPECT_TRUE(state.JobResult(6).isEmpty());
    EXPECT_EQ(state.jobResultVersion(6), start);
}

TEST(RunState, StartsWithTheSixtySecondLimitNoProxyAndFreeSlots)
{
    const RunState state;
    EXPECT_EQ(state.SockTimeOut, 6000000);
    EXPECT_TRUE(state.ProxyServer.isEmpty());
    EXPECT_TRUE(state.ProxyPort.isEmpty());
    EXPECT_FALSE(state.StopRequested);
    EXPECT_FALSE(state.UpdateChecked);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(state.Slot[k].Job, 0);
        EXPECT_EQ(state.Slot[k].Socket, 0);
    }
}

// The links belong to the answer they were read from: a new answer has none until its own
// are kept, and the links of an answer already replaced are never kept.
TEST(RunState, ResultLinksGoWithTheirAnswer)
{
    RunState state;
    EXPECT_EQ(state.jobLinks(3), nullptr);
    state.setJobResult(3, QByteArrayLiteral("HTTP/1.0 200 OK\r\n\r\n<a href=\"http://www.kunde.de/\">"));
    const std::uint64_t first = state.jobResultVersion(3);
    EXPECT_EQ(state.jobLinks(3), nullptr);
    state.setJobLinks(3, first, {QByteArrayLiteral("http://www.kunde.de/")});
    ASSERT_NE(state.jobLinks(3), nullptr);
    EXPECT_EQ(state.jobLinks(3)->toList(), QList<QByteArray>{QByteArrayLiteral("http://www.kunde.de/")});
    EXPECT_EQ(state.jobLinks(4), nullptr);

    state.setJobResult(3, QByteArrayLiteral("s"));
    EXPECT_EQ(state.jobLinks(3), nullptr);
    state.setJobLinks(3, first, {QByteArrayLiteral("http://www.alt.de/")});
    EXPECT_EQ(state.jobLinks(3), nullptr);
    state.failJob(3, JobFailure::TimedOut);
    EXPECT_EQ(state.jobLinks(3), nullptr);
}

} // namespace
