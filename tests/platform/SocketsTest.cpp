#include "platform/Sockets.h"
#include "support/HttpTestServer.h"
#include "support/NetSeams.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(SocketsLayer, StrictHostTableResolvesOnlyWhatItHolds)
{
    NetSeams net(80);
    net.mapToLoopback("Known.Test");
    net.mapUnresolvable("gone.test");

    EXPECT_EQ(Sockets::resolveHost("known.test"), Sockets::kLoopback);
    EXPECT_EQ(Sockets::resolveHost("KNOWN.test"), Sockets::kLoopback);
    EXPECT_EQ(Sockets::resolveHost("gone.test"), std::nullopt);
    EXPECT_EQ(Sockets::resolveHost("www.example.org"), std::nullopt);
    EXPECT_EQ(Sockets::resolveHost("localhost"), std::nullopt);
    EXPECT_EQ(Sockets::resolveHost(""), std::nullopt);
    EXPECT_EQ(Sockets::resolveHost("127.0.0.1"), Sockets::kLoopback);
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

    Sockets::setStartupFailure(Sockets::WSAEPROCLIM);
    EXPECT_EQ(Sockets::WSAStartup(0x0202), Sockets::WSAEPROCLIM);
    EXPECT_EQ(Sockets::startupCount(), 0);
}

TEST(SocketsLayer, HandlesAreNeverZeroNorReusedAndStaleOnesAreHarmless)
{
    // The starting point for the check at the end, where the process must hold no more descriptors
    // than here.
    const int fdsBefore = openFdCount();
    const int first = Sockets::openTcpSocket();
    const int second = Sockets::openTcpSocket();
    EXPECT_GT(first, 0);
    // Handles are the layer's own rising numbers, not descriptors. The kernel hands out the lowest
    // free descriptor again, so with bare descriptors the third socket could get the first one's
    // number, and a late close of the first would hit it.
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

TEST(SocketsLayer, SendToAClosedPeerFailsWithoutKillingTheProcess)
{
    HttpTestServer server;
    server.setReply({QByteArray(), HttpTestServer::Fault::CloseBeforeReading});
    const int s = Sockets::openTcpSocket();
    ASSERT_TRUE(Sockets::connectSocket(s, Sockets::kLoopback, server.port(), 1000));
    ASSERT_TRUE(server.waitUntilServed(1));
    // The first send may still be taken; the peer's reset makes a later one fail.
    int result = 0;
    for (int i = 0; i < 200 && result != -1; ++i)
        result = Sockets::sendBytes(s, QByteArray(1024, 'x'));
    EXPECT_EQ(result, -1);
    Sockets::closeSocket(s);
}

TEST(SocketsLayer, ConnectGivesUpAtItsTimeLimit)
{
    // A listener whose accept queue is full drops further handshakes, so a connect to
    // it waits; nothing outside this machine is involved.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);

    std::vector<int> fillers;
    bool blocked = false;
    for (int i = 0; i < 8 && !blocked; ++i) {
        const int s = Sockets::openTcpSocket();
        fillers.push_back(s);
        QElapsedTimer clock;
        clock.start();
        const bool connected = Sockets::connectSocket(s, Sockets::kLoopback, port, 300);
        if (!connected) {
            blocked = true;
            // Far below the system's own limit of about two minutes.
            EXPECT_LT(clock.elapsed(), 20000);
        }
    }
    EXPECT_TRUE(blocked);
    for (int s : fillers)
        Sockets::closeSocket(s);
    ::close(listener);
    EXPECT_EQ(Sockets::openSocketCount(), 0);
}

} // namespace
