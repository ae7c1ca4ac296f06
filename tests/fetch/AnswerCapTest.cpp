#include "platform/Sockets.h"
#include "support/CellColors.h"
#include "support/RunRig.h"

#include <gtest/gtest.h>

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
    rig.state.SockTimeOut = 4000000;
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

} // namespace
