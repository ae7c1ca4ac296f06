#include "fetch/Fetcher.h"
#include "shell/frmZLVTesting.h"
#include "support/CellColors.h"
#include "support/RunRig.h"
#include "system/Sockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// An answer of exactly size bytes, headers included, that contains the address.
QByteArray answerOf(qsizetype size)
{
    const QByteArray head = HttpTestServer::okResponse("meine-seite.de ");
    return head + QByteArray(size - head.size(), 'x');
}

TEST(AnswerCap, SixtyFourMebibytesAreTakenOneByteMoreFails)
{
    RunRig rig([](const QByteArray &request) {
        const bool atTheCap = request.contains("Host: www.altavista.de");
        return HttpTestServer::Reply{answerOf(atTheCap ? 67108864 : 67108865)};
    });
    // A long limit: only the size of an answer may fail it.
    rig.state.SockTimeOut = 40000000; // 800 passes
    rig.prepare(QStringLiteral("abc"), QStringLiteral("meine-seite.de"), 1, {1, 2});

    rig.clickStart();

    EXPECT_EQ(rig.cellColor(1, 1), Drawn::Green);
    EXPECT_EQ(rig.state.JobResult(1).size(), 67108864);
    EXPECT_TRUE(rig.state.JobResult(1) == answerOf(67108864)) << "the answer at the cap was not kept whole";
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Red);
    EXPECT_EQ(rig.state.JobResult(2), QByteArrayLiteral("##TIMEOUT##"));
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

// Eight answers of 60 000 000 bytes fill 480 000 000 of the 536870912 bytes a run may hold.
// A ninth of 50 000 000 bytes would fit by its bytes, but not the 66 560 000 its memory
// has doubled to by then: it fails, and what the run holds never passes the limit.
TEST(AnswerCap, TheRunsLimitCountsTheMemoryAnAnswerTakesNotItsBytes)
{
    const QByteArray big = answerOf(60000000);
    const QByteArray last = answerOf(50000000);
    std::atomic<int> arrived{0};
    RunRig rig;
    rig.server.setHandler([&big, &last, &arrived, &server = rig.server](const QByteArray &) {
        if (++arrived < 9)
            return HttpTestServer::Reply{big};
        // The ninth answer waits until the other eight are out, and a moment more for the
        // window to store the last of them.
        for (int i = 0; i < 600; ++i) {
            int done = 0;
            for (int c = 0; c < 8; ++c)
                done += server.bytesSent(c) == big.size() ? 1 : 0;
            if (done == 8)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return HttpTestServer::Reply{last};
    });
    // Eight hundred passes (forty seconds of the tests' short passes): only the sizes may fail a job.
    rig.state.SockTimeOut = 40000000;
    rig.prepare(QStringLiteral("abc"), QStringLiteral("meine-seite.de"), 3, {1, 2, 3});

    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 9);
    int whole = 0;
    int tooLarge = 0;
    for (int j = 1; j <= 9; ++j) {
        const QByteArray &result = rig.state.JobResult(j);
        if (result.size() == big.size() && result == big)
            ++whole;
        else if (result == JobMarker::Timeout && rig.state.jobFailure(j) == JobFailure::AnswerTooLarge)
            ++tooLarge;
    }
    EXPECT_EQ(whole, 8);
    EXPECT_EQ(tooLarge, 1);
    EXPECT_EQ(rig.server.connectionCount(), 9);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

// Memory kept from an earlier answer counts like any other: with 480 000 000 bytes held, a kept
// block of 64 MiB would pass the run's limit, so the next answer does not start in it, and its
// 50 000 000 bytes fail when its own memory has to double past 33 280 000.
TEST(AnswerCap, AKeptBlockCountsAgainstTheRunsLimitLikeAnyOtherMemory)
{
    const QByteArray last = answerOf(50000000);
    RunRig rig([&last](const QByteArray &) { return HttpTestServer::Reply{last}; });
    // Eight results sharing one array: counted eight times, held once.
    const QByteArray stored = answerOf(60000000);
    for (int j = 1; j <= 8; ++j)
        rig.state.setJobResult(j, stored);
    QByteArray kept;
    kept.reserve(67108864);
    rig.state.SpareAnswers.keep(kept);
    ASSERT_EQ(rig.state.SpareAnswers.count(), 1u);

    Fetcher &fetcher = frmZLVTesting::fetcher(rig.window);
    rig.state.Slot[1].Job = 9;
    rig.state.setJobResult(9, JobMarker::Waiting);
    fetcher.SendRequest(1, QStringLiteral("www.google.de"), QStringLiteral("x"));
    ASSERT_TRUE(pumpUntil([&] { return rig.state.Slot[1].Job == 0; }, 30000));

    EXPECT_EQ(rig.state.JobResult(9), JobMarker::Timeout);
    EXPECT_EQ(rig.state.jobFailure(9), JobFailure::AnswerTooLarge);
    EXPECT_EQ(rig.server.connectionCount(), 1);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

} // namespace
