#include "support/CellColors.h"
#include "support/RowName.h"
#include "support/RunRig.h"
#include "system/Sockets.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)\r\n";

struct LongTermCase : NamedRow {
    bool viaProxy;
};

struct SlowReader : ::testing::TestWithParam<LongTermCase> {};

// A request far longer than the client's send buffer and the server's receive buffer together
// leaves most of it behind at the first send; the server only answers a whole request.
TEST_P(SlowReader, GetsTheLongRequestWholeAndInOrder)
{
    const LongTermCase &c = GetParam();
    // A named object, so that it lives through the click to the end of the test.
    const SendBufferSize smallSendBuffer(4096);
    RunRig rig;
    rig.server.setSlowReading(1024, 2);
    // 20004 characters; the different letters at both ends show up a lost start or tail.
    const QByteArray term = QByteArray("ab") + QByteArray(20000, 'x') + "yz";
    rig.prepare(QString::fromLatin1(term), QStringLiteral("ok"), 1, {2});
    rig.state.SockTimeOut = 10000000; // 200 passes: far more than the slow reading takes
    if (c.viaProxy)
        rig.throughProxyOnly(QStringLiteral("proxy.test"));
    rig.clickStart();

    const QByteArray expected = c.viaProxy ? "GET http://www.google.de/search?q=" + term
                                                 + "&hl=de&csr= HTTP/1.0\r\n"
                                                   "Host: www.google.de\r\n"
                                                 + kUserAgentLine + "\r\n"
                                           : "GET /search?q=" + term
                                                 + "&hl=de&csr= HTTP/1.0\r\n"
                                                   "Host: www.google.de\r\n"
                                                 + kUserAgentLine + "Proxy-Connection: Keep-Alive\r\n\r\n";
    const auto requests = rig.server.requests();
    // Exactly one: the rest has to follow on the same connection, not in a second request. The
    // check is fatal because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both 20 KB texts; the size
    // check above shows how many bytes differ.
    EXPECT_TRUE(requests[0] == expected) << "the server got other bytes than the request";
    EXPECT_EQ(rig.cellColor(2, 1), Drawn::Green);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Connections, SlowReader,
                         ::testing::Values(LongTermCase{"ThroughAProxy", true}, LongTermCase{"Direct", false}),
                         RowName());

} // namespace
