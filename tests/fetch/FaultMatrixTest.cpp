#include "platform/Sockets.h"
#include "run/GridPainter.h"
#include "support/RunRig.h"

#include <gtest/gtest.h>

namespace {

using Fault = HttpTestServer::Fault;

const QString kAddress = QStringLiteral("meine-seite.de");

// The address stands at the very end, so an answer cut in half does not contain it.
QByteArray pageWithAddress(int padding = 200)
{
    return HttpTestServer::okResponse("<html>" + QByteArray(padding, 'x') + "meine-seite.de</html>");
}

enum class Stored { Whole, FirstHalf, Marker };

struct FaultCase {
    const char *name;
    HttpTestServer::Reply reply;
    std::uint32_t color;
    Stored stored;
    bool refuse = false;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray withNuls()
{
    QByteArray body("<html>\0\0zero\0bytes\0", 20);
    return HttpTestServer::okResponse(body + "meine-seite.de</html>");
}

const FaultCase kFaultCases[] = {
    {"AnswerAtOnce", {pageWithAddress()}, CellColor::Green, Stored::Whole},
    {"ManySmallChunks", {pageWithAddress(4000), Fault::SmallChunks, 0, 50}, CellColor::Green, Stored::Whole},
    {"DelayThenAnswer", {pageWithAddress(), Fault::Delay, 300}, CellColor::Green, Stored::Whole},
    {"NulBytesInBody", {withNuls()}, CellColor::Green, Stored::Whole},
    {"TwentyMegabytes", {pageWithAddress(20 * 1024 * 1024)}, CellColor::Green, Stored::Whole},
    // HTTP/1.0 has no other end mark than the close: a cut answer is stored as it came.
    {"CloseMidAnswer", {pageWithAddress(), Fault::CloseMidAnswer}, CellColor::Grey, Stored::FirstHalf},
    {"NeverAnswer", {pageWithAddress(), Fault::NeverAnswer}, CellColor::Red, Stored::Marker},
    {"Refused", {pageWithAddress()}, CellColor::Red, Stored::Marker, true},
    {"CloseWithoutData", {QByteArray(), Fault::CloseWithoutData}, CellColor::Red, Stored::Marker},
    {"Reset", {pageWithAddress(), Fault::Reset}, CellColor::Red, Stored::Marker},
    {"CloseBeforeReading", {pageWithAddress(), Fault::CloseBeforeReading}, CellColor::Red, Stored::Marker},
    {"LargerThan64MiB", {pageWithAddress(65 * 1024 * 1024)}, CellColor::Red, Stored::Marker},
};

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EndsInItsColourWithTheSlotFreeAndNothingLeftOpen)
{
    const FaultCase &c = GetParam();
    RunRig rig;
    rig.server.setReply(c.reply);
    if (c.refuse)
        Sockets::setDirectPort(HttpTestServer::unusedPort());
    // One second: long enough for every answer here, short enough for the silent one.
    rig.state.SockTimeOut = 100000;
    rig.setQuery(QStringLiteral("abc"));
    rig.setAddress(kAddress);
    rig.setPages(1);
    rig.tickOnly({2});
    const int fdsBefore = openFdCount();

    rig.clickStart();

    ASSERT_EQ(rig.state.JobCount, 1);
    EXPECT_EQ(rig.cellColor(2, 1), c.color);
    switch (c.stored) {
    case Stored::Whole:
        EXPECT_EQ(rig.state.JobResult(1), c.reply.bytes);
        break;
    case Stored::FirstHalf:
        EXPECT_EQ(rig.state.JobResult(1), c.reply.bytes.left(c.reply.bytes.size() / 2));
        break;
    case Stored::Marker:
        EXPECT_EQ(rig.state.JobResult(1), JobMarker::Timeout);
        break;
    }
    for (int k = 1; k <= kFetchSlots; ++k)
        EXPECT_EQ(rig.state.Slot[k].Job, 0) << "slot " << k;
    EXPECT_EQ(rig.messageCount(QStringLiteral("Abfrage beendet.")), 1);
    EXPECT_EQ(rig.seams.messages.size(), 1u);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(Sockets::startupCount(), 0);
    ASSERT_TRUE(rig.server.waitUntilIdle());
    EXPECT_EQ(openFdCount(), fdsBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
