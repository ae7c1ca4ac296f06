#include "support/HttpTestServer.h"
#include "support/NetSeams.h"
#include "support/SeamGuards.h"
#include "support/TestCertificates.h"
#include "support/TlsTestServer.h"
#include "support/Wait.h"
#include "system/Sockets.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace Sockets {
// Addresses in failure messages as they are written.
void PrintTo(const Address &address, std::ostream *os)
{
    *os << address.toText().constData();
}
} // namespace Sockets

namespace {

// Starts a lookup and handles events until it answers (or a few seconds pass).
struct Lookup {
    explicit Lookup(const QByteArray &name)
    {
        handle = Sockets::lookupHost(name, [this](const std::vector<Sockets::Address> &answer) {
            ++answers;
            addresses = answer;
            // The first address, when it is an IPv4 one.
            address.reset();
            if (!answer.empty() && answer[0].family == Sockets::Address::Family::IPv4)
                address = std::uint32_t(answer[0].bytes[0]) << 24 | std::uint32_t(answer[0].bytes[1]) << 16
                          | std::uint32_t(answer[0].bytes[2]) << 8 | answer[0].bytes[3];
        });
        answeredInsideTheCall = answers > 0;
    }
    bool wait(int timeoutMs = 5000)
    {
        return pumpUntil([this] { return answers > 0; }, timeoutMs);
    }

    int handle = 0;
    int answers = 0;
    bool answeredInsideTheCall = false;
    std::optional<std::uint32_t> address;
    std::vector<Sockets::Address> addresses;
};

TEST(SocketsLayer, StrictHostTableResolvesOnlyWhatItHolds)
{
    NetSeams net(80);
    net.mapToLoopback("Known.Test");
    net.mapUnresolvable("gone.test");

    struct Case {
        const char *name;
        std::optional<std::uint32_t> address;
    };
    const Case cases[] = {
        {"known.test", Sockets::kLoopback}, {"KNOWN.test", Sockets::kLoopback}, {"gone.test", std::nullopt},
        {"www.example.org", std::nullopt},  {"localhost", std::nullopt},        {"", std::nullopt},
        {"127.0.0.1", Sockets::kLoopback},  {"10.1.2.3", 0x0A010203},           {"127.1", std::nullopt},
    };
    for (const Case &c : cases) {
        Lookup lookup(c.name);
        EXPECT_NE(lookup.handle, 0) << c.name;
        EXPECT_FALSE(lookup.answeredInsideTheCall) << c.name;
        ASSERT_TRUE(lookup.wait()) << c.name;
        EXPECT_EQ(lookup.address, c.address) << c.name;
        QTest::qWait(20);
        EXPECT_EQ(lookup.answers, 1) << c.name;
    }
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

TEST(SocketsLayer, TableAnswersComeAfterTheirDelayOrNever)
{
    NetSeams net(80);
    net.mapToLoopback("slow.test", 600);
    net.mapToLoopback("never.test", -1);

    QElapsedTimer clock;
    clock.start();
    Lookup slow("slow.test");
    Lookup never("never.test");
    // Events keep flowing meanwhile.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    ASSERT_TRUE(slow.wait());
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_EQ(slow.address, Sockets::kLoopback);
    EXPECT_GE(ticks, 3);

    EXPECT_FALSE(never.wait(300));
    EXPECT_EQ(Sockets::pendingLookupCount(), 1);
    Sockets::cancelLookup(never.handle);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

TEST(SocketsLayer, CancelledLookupsNeverAnswer)
{
    NetSeams net(80);
    net.mapToLoopback("slow.test", 100);
    // One from the table, one through the system's resolver thread.
    Lookup table("slow.test");
    Lookup numeric("127.0.0.1");
    EXPECT_NE(table.handle, numeric.handle);
    Sockets::cancelLookup(table.handle);
    Sockets::cancelLookup(numeric.handle);
    Sockets::cancelLookup(0);
    EXPECT_FALSE(table.wait(400));
    EXPECT_EQ(numeric.answers, 0);

    // A lookup started afterwards still gets its answer.
    Lookup after("127.0.0.1");
    ASSERT_TRUE(after.wait());
    EXPECT_EQ(after.address, Sockets::kLoopback);
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

TEST(SocketsLayer, StartUpsAreCountedAndASurplusReleaseFailsHarmlessly)
{
    NetSeams net(80);
    EXPECT_EQ(Sockets::WSAStartup(0x0202), 0);
    EXPECT_EQ(Sockets::WSAStartup(0x0202), 0);
    EXPECT_EQ(Sockets::startupCount(), 2);
    EXPECT_EQ(Sockets::WSACleanup(), 0);
    EXPECT_EQ(Sockets::WSACleanup(), 0);
    EXPECT_EQ(Sockets::WSACleanup(), Sockets::WSANOTINITIALISED);
    EXPECT_EQ(Sockets::startupCount(), 0);

    net.failStartups(Sockets::WSAEPROCLIM);
    EXPECT_EQ(Sockets::WSAStartup(0x0202), Sockets::WSAEPROCLIM);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

TEST(SocketsLayer, HandlesAreNeverZeroNorReusedAndStaleOnesAreHarmless)
{
    const int fdsBefore = openFdCount();
    const int first = Sockets::openTcpSocket();
    const int second = Sockets::openTcpSocket();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    Sockets::closeSocket(first);
    const int third = Sockets::openTcpSocket();
    EXPECT_NE(third, first);

    // Closing twice, or 0, or -1, must not close a descriptor someone else owns now.
    Sockets::closeSocket(first);
    Sockets::closeSocket(0);
    Sockets::closeSocket(-1);
    EXPECT_TRUE(Sockets::isOpen(second));
    EXPECT_TRUE(Sockets::isOpen(third));
    char byte = 0;
    EXPECT_EQ(Sockets::receive(first, &byte, 1), -1);
    EXPECT_EQ(Sockets::sendBytes(first, "x"), -1);

    Sockets::closeSocket(second);
    Sockets::closeSocket(third);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(openFdCount(), fdsBefore);
}

// Starts connecting and handles events until the outcome is known (or timeoutMs passes).
Sockets::ConnectResult connectAndWait(int socket, std::uint16_t port,
                                      const Sockets::Address &address = Sockets::Address::ipv4(Sockets::kLoopback),
                                      int timeoutMs = 5000)
{
    auto result = std::make_shared<Sockets::ConnectResult>(Sockets::ConnectResult::Pending);
    const auto now = Sockets::startConnect(socket, address, port, [result](Sockets::ConnectResult r) { *result = r; });
    if (now != Sockets::ConnectResult::Pending)
        return now;
    if (!pumpUntil([result] { return *result != Sockets::ConnectResult::Pending; }, timeoutMs))
        return Sockets::ConnectResult::Pending;
    return *result;
}

// Appends whatever arrives on the socket to answer, from the event loop.
bool collectInto(int socket, QByteArray &answer)
{
    return Sockets::attachNotifier(socket, [&answer](int s) {
        char buffer[512];
        const int n = Sockets::receive(s, buffer, sizeof buffer);
        if (n > 0)
            answer.append(buffer, n);
    });
}

TEST(SocketsLayer, ConnectsWithoutWaitingAndTellsRefusedApart)
{
    HttpTestServer server;
    const RefusingPort refusing;
    const int fdsBefore = openFdCount();
    const int good = Sockets::openTcpSocket();
    EXPECT_EQ(connectAndWait(good, server.port()), Sockets::ConnectResult::Connected);
    const int refused = Sockets::openTcpSocket();
    EXPECT_EQ(connectAndWait(refused, refusing.port()), Sockets::ConnectResult::Refused);
    EXPECT_EQ(Sockets::startConnect(0, Sockets::Address::ipv4(Sockets::kLoopback), server.port(),
                                    [](Sockets::ConnectResult) {}),
              Sockets::ConnectResult::Failed);

    // The connected socket carries a request and its answer.
    ASSERT_GT(Sockets::sendBytes(good, "GET / HTTP/1.0\r\n\r\n"), 0);
    QByteArray answer;
    ASSERT_TRUE(collectInto(good, answer));
    EXPECT_TRUE(pumpUntil([&] { return answer.endsWith("</html>"); }, 5000));
    Sockets::closeSocket(good);
    Sockets::closeSocket(refused);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST(SocketsLayer, SendToAClosedPeerFailsWithoutKillingTheProcess)
{
    HttpTestServer server;
    server.setReply({QByteArray(), HttpTestServer::Fault::CloseBeforeReading});
    const int s = Sockets::openTcpSocket();
    ASSERT_EQ(connectAndWait(s, server.port()), Sockets::ConnectResult::Connected);
    ASSERT_TRUE(server.waitUntilServed(1));
    // The first send may still be taken; the peer's reset makes a later one fail.
    int result = 0;
    for (int i = 0; i < 200 && result != -1; ++i)
        result = Sockets::sendBytes(s, QByteArray(1024, 'x'));
    EXPECT_EQ(result, -1);
    Sockets::closeSocket(s);
}

TEST(SocketsLayer, UnansweredConnectWaitsWithoutHoldingEventsAndClosingSilencesIt)
{
    // A listener whose accept queue is full drops further handshakes; nothing outside
    // this machine is involved.
    FullBacklogListener stalled;
    ASSERT_TRUE(stalled.full());
    const int fdsBefore = openFdCount();
    const int s = Sockets::openTcpSocket();
    int told = 0;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Sockets::startConnect(s, Sockets::Address::ipv4(Sockets::kLoopback), stalled.port(),
                                    [&told](Sockets::ConnectResult) { ++told; }),
              Sockets::ConnectResult::Pending);
    EXPECT_LT(clock.elapsed(), 200) << "the connect waited for the handshake";

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QTest::qWait(600);
    EXPECT_EQ(told, 0);
    EXPECT_GE(ticks, 5);

    Sockets::closeSocket(s);
    QTest::qWait(100);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST(SocketsLayer, LookupsGiveEveryAddressOfBothFamiliesInTheirOrder)
{
    NetSeams net(80);
    const Sockets::Address v6 = *Sockets::Address::fromText("::1");
    const Sockets::Address v4 = Sockets::Address::ipv4(0x7F000001);
    net.mapTo("both.test", {v6, v4});
    net.mapTo("v4first.test", {v4, v6});

    struct Case {
        const char *name;
        std::vector<Sockets::Address> addresses;
    };
    const Case cases[] = {
        {"both.test", {v6, v4}},
        {"v4first.test", {v4, v6}},
        // Numeric ones take the system's path, which for them asks no one.
        {"::1", {v6}},
        {"::ffff:127.0.0.1", {*Sockets::Address::fromText("::ffff:127.0.0.1")}},
        {"127.0.0.1", {v4}},
        // Brackets belong to addresses in URLs and settings, not to names.
        {"[::1]", {}},
        {"::1::2", {}},
    };
    for (const Case &c : cases) {
        Lookup lookup(c.name);
        EXPECT_FALSE(lookup.answeredInsideTheCall) << c.name;
        ASSERT_TRUE(lookup.wait()) << c.name;
        EXPECT_EQ(lookup.addresses, c.addresses) << c.name;
    }
    EXPECT_EQ(v6.toText(), "::1");
    EXPECT_EQ(v4.toText(), "127.0.0.1");
    EXPECT_EQ(Sockets::pendingLookupCount(), 0);
}

TEST(SocketsLayer, ConnectsToAListenerOnIpv6Loopback)
{
    HttpTestServer server({}, HttpTestServer::Loopback::IPv6);
    const Sockets::Address v6 = *Sockets::Address::fromText("::1");
    const int s = Sockets::openTcpSocket(Sockets::Address::Family::IPv6);
    ASSERT_NE(s, 0);
    ASSERT_EQ(connectAndWait(s, server.port(), v6), Sockets::ConnectResult::Connected);
    ASSERT_GT(Sockets::sendBytes(s, "GET / HTTP/1.0\r\n\r\n"), 0);
    QByteArray answer;
    ASSERT_TRUE(collectInto(s, answer));
    EXPECT_TRUE(pumpUntil([&] { return answer.endsWith("</html>"); }, 5000));
    Sockets::closeSocket(s);

    // An IPv6 address through an IPv4 socket fails at once, and says so.
    const int v4Socket = Sockets::openTcpSocket();
    EXPECT_EQ(Sockets::startConnect(v4Socket, v6, server.port(), [](Sockets::ConnectResult) {}),
              Sockets::ConnectResult::Failed);
    Sockets::closeSocket(v4Socket);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

TEST(SocketsLayer, AFullSendBufferTakesPartAndTellsOnceWhenItHasRoomAgain)
{
    const SendBufferSize small(4096);
    HttpTestServer server;
    server.setSlowReading(1024, 20);
    const int s = Sockets::openTcpSocket();
    ASSERT_EQ(connectAndWait(s, server.port()), Sockets::ConnectResult::Connected);
    ASSERT_TRUE(Sockets::attachNotifier(s, [](int) {}));

    // Far more than both buffers hold: the socket soon takes only part, then nothing.
    const QByteArray bytes(200000, 'x');
    qsizetype taken = 0;
    int sent = 0;
    while ((sent = Sockets::sendBytes(s, bytes.mid(taken))) > 0)
        taken += sent;
    EXPECT_EQ(sent, -1);
    EXPECT_EQ(Sockets::lastError(), Sockets::WSAEWOULDBLOCK);
    EXPECT_LT(taken, bytes.size());

    int told = 0;
    ASSERT_TRUE(Sockets::whenWritable(s, [&told, s](int socket) {
        EXPECT_EQ(socket, s);
        ++told;
    }));
    EXPECT_EQ(told, 0) << "told inside the call";
    EXPECT_TRUE(pumpUntil([&told] { return told > 0; }, 5000));
    // Once, although the socket stays writable.
    QTest::qWait(100);
    EXPECT_EQ(told, 1);
    EXPECT_GT(Sockets::sendBytes(s, "y"), 0);

    // Closing silences one still waiting.
    const QByteArray more(200000, 'z');
    while (Sockets::sendBytes(s, more) > 0) {
    }
    ASSERT_TRUE(Sockets::whenWritable(s, [&told](int) { ++told; }));
    Sockets::closeSocket(s);
    QTest::qWait(300);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(Sockets::whenWritable(s, [](int) {}));
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

// A receive smaller than a TLS record leaves the rest of it decrypted inside the session, where
// the socket's notifier never sees it. It is handed on all the same, while the server waits
// before the rest of its answer until the first part has arrived whole.
TEST(SocketsLayer, PlaintextHeldInTheTlsSessionIsHandedOnWithoutMoreFromTheServer)
{
    const TrustTestAuthority trust;
    TlsTestServer server(TestCertificates::shared().leaf({"www.beispiel.de"}));
    const QByteArray first(1000, 'a');
    server.setReply({first + "bcd", TlsTestServer::Fault::PauseMidAnswer, first.size()});
    const int s = Sockets::openTcpSocket();
    ASSERT_EQ(connectAndWait(s, server.port()), Sockets::ConnectResult::Connected);
    std::optional<bool> secured;
    ASSERT_TRUE(Sockets::startTls(s, "www.beispiel.de", [&secured](bool ok) { secured = ok; }));
    ASSERT_TRUE(pumpUntil([&secured] { return secured.has_value(); }, 5000));
    ASSERT_TRUE(*secured);

    QByteArray answer;
    bool ended = false;
    ASSERT_TRUE(Sockets::attachNotifier(s, [&answer, &ended](int socket) {
        char buffer[100];
        const int n = Sockets::receive(socket, buffer, sizeof buffer);
        if (n > 0)
            answer.append(buffer, n);
        ended = ended || n == 0;
    }));
    const QByteArray request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(Sockets::sendBytes(s, request), request.size());

    EXPECT_TRUE(pumpUntil([&answer] { return answer.size() == 1000; }, 5000)) << answer.size() << " bytes";
    server.resume();
    EXPECT_TRUE(pumpUntil([&ended] { return ended; }, 5000));
    EXPECT_EQ(answer, QByteArray(1000, 'a') + "bcd");
    Sockets::closeSocket(s);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

} // namespace
