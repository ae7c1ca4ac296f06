#include "support/HttpTestServer.h"
#include "support/RowName.h"
#include "support/TestCertificates.h"
#include "support/TlsTestServer.h"
#include "system/TlsSession.h"
#include "system/TlsSessionTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Outcome = TlsSession::Outcome;
using Kind = TlsFailure::Kind;
using Leaf = TestCertificates::Leaf;
using Loopback = TlsTestServer::Loopback;
using Clock = std::chrono::steady_clock;

const QByteArray kHost = "www.beispiel.de";
const QByteArray kRequest = "GET /suche?q=zelvano HTTP/1.0\r\nHost: www.beispiel.de\r\nUser-Agent: Test\r\n\r\n";
const QByteArray kAnswer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>www.zelvano.de</html>";

// Waits at most ms for what the outcome asks of the socket, as a notifier would.
bool ready(int fd, Outcome outcome, int ms)
{
    pollfd p{fd, short(outcome == Outcome::WantWrite ? POLLOUT : POLLIN), 0};
    return poll(&p, 1, ms) > 0;
}

// A session on a non-blocking TCP connection to a loopback port, as the fetch code holds one.
// Its steps wait for the socket as a notifier would, at most timeoutMs in all.
class Client
{
public:
    Client(std::uint16_t port, const QByteArray &host, Loopback family = Loopback::V4)
    {
        sockaddr_in6 address{};
        const socklen_t length = TlsTestServer::loopbackAddress(family, port, address);
        fd = ::socket(address.sin6_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 3000);
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            ADD_FAILURE() << "no connection to port " << port;
        session = std::make_unique<TlsSession>(fd, host);
    }
    // The session goes first: it never closes the socket itself.
    ~Client()
    {
        session.reset();
        ::close(fd);
    }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    Outcome handshake()
    {
        return drive([this] { return session->handshake(); });
    }
    Outcome read(char *buffer, int size, int &count, int timeoutMs = 5000)
    {
        return drive([&] { return session->read(buffer, size, count); }, timeoutMs);
    }
    Outcome write(const char *data, int size, int &count, int timeoutMs = 5000)
    {
        return drive([&] { return session->write(data, size, count); }, timeoutMs);
    }

    int fd = -1;
    std::unique_ptr<TlsSession> session;

private:
    // Repeats step whenever the socket is ready for what it wants, until it gives anything else.
    template <typename Step>
    Outcome drive(Step step, int timeoutMs = 5000)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        Outcome outcome = step();
        while ((outcome == Outcome::WantRead || outcome == Outcome::WantWrite) && Clock::now() < deadline) {
            if (ready(fd, outcome, 50))
                outcome = step();
        }
        return outcome;
    }
};

// What a fetch does: the handshake, the whole request, the answer to its end.
struct Exchange {
    Outcome handshake = Outcome::Failed;
    Outcome written = Outcome::Failed;
    Outcome read = Outcome::Failed;
    QByteArray answer;
    TlsFailure failure;
};

Exchange exchange(std::uint16_t port, const QByteArray &host, Loopback family = Loopback::V4)
{
    Exchange result;
    Client client(port, host, family);
    result.handshake = client.handshake();
    int at = 0;
    while (result.handshake == Outcome::Done && at < kRequest.size()) {
        int count = 0;
        result.written = client.write(kRequest.constData() + at, kRequest.size() - at, count);
        if (result.written != Outcome::Done)
            break;
        at += count;
    }
    std::vector<char> buffer(65000);
    while (result.written == Outcome::Done) {
        int count = 0;
        result.read = client.read(buffer.data(), int(buffer.size()), count);
        if (result.read != Outcome::Done)
            break;
        result.answer.append(buffer.data(), count);
    }
    result.failure = client.session->failure();
    return result;
}

// The test authority is the only one trusted; every server certificate is made for the test.
class TlsSessionTest : public ::testing::Test
{
protected:
    TestCertificates::Identity leaf(const QByteArrayList &names, Leaf kind = Leaf::Valid)
    {
        return TestCertificates::shared().leaf(names, kind);
    }
    TestCertificates::Identity valid() { return leaf({kHost, "127.0.0.1", "::1"}); }

    TrustTestAuthority trust;
};

struct EndCase : NamedRow {
    TlsTestServer::Fault fault;
};

class TlsAnswerEnd : public TlsSessionTest, public ::testing::WithParamInterface<EndCase>
{};

// Many servers close without close_notify once the answer is out: that ends the answer as well.
TEST_P(TlsAnswerEnd, ValidChainGivesTheExactAnswerToItsEnd)
{
    TlsTestServer server(valid());
    server.setReply({kAnswer, GetParam().fault});

    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.handshake, Outcome::Done);
    EXPECT_EQ(result.written, Outcome::Done);
    EXPECT_EQ(result.read, Outcome::Ended);
    EXPECT_EQ(result.answer,
              QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>www.zelvano.de</html>"));
    EXPECT_EQ(result.failure.kind, Kind::None);

    ASSERT_TRUE(server.waitUntilServed(1));
    const auto seen = server.connections();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].request, "GET /suche?q=zelvano HTTP/1.0\r\nHost: www.beispiel.de\r\nUser-Agent: Test\r\n\r\n");
    EXPECT_EQ(seen[0].serverName, "www.beispiel.de");
}

INSTANTIATE_TEST_SUITE_P(Tls, TlsAnswerEnd,
                         ::testing::Values(EndCase{"CloseNotify", TlsTestServer::Fault::None},
                                           EndCase{"CloseWithoutCloseNotify", TlsTestServer::Fault::NoCloseNotify}),
                         RowName());

struct PeerCase : NamedRow {
    QByteArray host;
    Loopback family;
    QByteArray serverName; // what the server sees as SNI
};

class TlsPeerName : public TlsSessionTest, public ::testing::WithParamInterface<PeerCase>
{};

// Addresses are checked against the certificate's IP entries and never sent as SNI.
TEST_P(TlsPeerName, IsCheckedAndSentAsSniOnlyWhenAName)
{
    TlsTestServer server(valid(), GetParam().family);
    const Exchange result = exchange(server.port(), GetParam().host, GetParam().family);
    EXPECT_EQ(result.read, Outcome::Ended);
    EXPECT_EQ(result.answer, QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>ok</html>"));
    ASSERT_TRUE(server.waitUntilServed(1));
    ASSERT_EQ(server.connections().size(), 1u);
    EXPECT_EQ(server.connections()[0].serverName, GetParam().serverName);
}

INSTANTIATE_TEST_SUITE_P(Tls, TlsPeerName,
                         ::testing::Values(PeerCase{"HostName", kHost, Loopback::V4, "www.beispiel.de"},
                                           PeerCase{"Ipv4Address", "127.0.0.1", Loopback::V4, ""},
                                           PeerCase{"Ipv6Address", "::1", Loopback::V6, ""},
                                           PeerCase{"Ipv6AddressInBrackets", "[::1]", Loopback::V6, ""}),
                         RowName());

struct RejectCase : NamedRow {
    QByteArrayList names; // what the certificate names
    Leaf leaf;
    QByteArray host; // what the client asks for
    Kind kind;
    QByteArray detail;
};

class TlsRejected : public TlsSessionTest, public ::testing::WithParamInterface<RejectCase>
{};

// A certificate that fails a check ends the session in the handshake: no byte of the request goes out.
TEST_P(TlsRejected, FailsTheHandshakeAndSaysWhy)
{
    const RejectCase &row = GetParam();
    TlsTestServer server(leaf(row.names, row.leaf));
    const Exchange result = exchange(server.port(), row.host);
    EXPECT_EQ(result.handshake, Outcome::Failed);
    EXPECT_EQ(result.failure.kind, row.kind);
    EXPECT_EQ(result.failure.detail, row.detail);
    EXPECT_TRUE(result.answer.isEmpty());

    ASSERT_TRUE(server.waitUntilServed(1));
    ASSERT_EQ(server.connections().size(), 1u);
    EXPECT_FALSE(server.connections()[0].handshake);
    EXPECT_EQ(server.connections()[0].request, "");
}

INSTANTIATE_TEST_SUITE_P(
    Tls, TlsRejected,
    ::testing::Values(
        RejectCase{"SelfSigned", {kHost}, Leaf::SelfSigned, kHost, Kind::SelfSigned, ""},
        RejectCase{"UnknownAuthority", {kHost}, Leaf::UnknownAuthority, kHost, Kind::UnknownAuthority, ""},
        RejectCase{"OtherHostName", {"www.anderer.de"}, Leaf::Valid, kHost, Kind::WrongHost, "www.beispiel.de"},
        RejectCase{"NameOnlyForAnAddress", {kHost}, Leaf::Valid, "127.0.0.1", Kind::WrongHost, "127.0.0.1"},
        RejectCase{"OtherAddress", {"127.0.0.2"}, Leaf::Valid, "127.0.0.1", Kind::WrongHost, "127.0.0.1"},
        RejectCase{"ParentDomainOnly", {"beispiel.de"}, Leaf::Valid, kHost, Kind::WrongHost, "www.beispiel.de"},
        RejectCase{"PartialWildcard", {"w*.beispiel.de"}, Leaf::Valid, kHost, Kind::WrongHost, "www.beispiel.de"},
        // A name counts only in the subjectAltName entries, also when they hold nothing but addresses.
        RejectCase{"NameOnlyInTheSubject", {kHost}, Leaf::SubjectNameOnly, kHost, Kind::WrongHost, "www.beispiel.de"},
        RejectCase{"NameInTheSubjectAddressInTheAltNames",
                   {kHost, "127.0.0.1"},
                   Leaf::SubjectNameOnly,
                   kHost,
                   Kind::WrongHost,
                   "www.beispiel.de"},
        RejectCase{"Expired", {kHost}, Leaf::Expired, kHost, Kind::Expired, ""},
        RejectCase{"NotYetValid", {kHost}, Leaf::NotYetValid, kHost, Kind::NotYetValid, ""},
        RejectCase{
            "ClientCertificate", {kHost}, Leaf::ClientOnly, kHost, Kind::Unverified, "unsuitable certificate purpose"},
        RejectCase{"EmptyHost", {kHost}, Leaf::Valid, "", Kind::HandshakeFailed, "unknown error"}),
    RowName());

TEST_F(TlsSessionTest, WildcardCoversOneLabel)
{
    TlsTestServer server(leaf({"*.beispiel.de"}));
    EXPECT_EQ(exchange(server.port(), kHost).read, Outcome::Ended);
}

// Trust comes from the store alone: the system's authorities never signed the test's certificate.
TEST(TlsTrust, WithoutTheTestAuthorityTheChainIsUnknown)
{
    const TestCertificates::Identity identity = TestCertificates::shared().leaf({kHost, "127.0.0.1", "::1"});
    TlsTestServer server(identity);
    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.handshake, Outcome::Failed);
    EXPECT_EQ(result.failure.kind, Kind::UnknownAuthority);
}

TEST(TlsTrust, AuthorityFromTheCertificateFolderIsTrusted)
{
    const TrustTestAuthority trust(TrustTestAuthority::From::Folder);
    TlsTestServer server(TestCertificates::shared().leaf({kHost, "127.0.0.1", "::1"}));
    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.read, Outcome::Ended);
    EXPECT_EQ(result.failure.kind, Kind::None);
}

TEST_F(TlsSessionTest, SilentServerLeavesTheHandshakeWaitingToRead)
{
    TlsTestServer server(valid());
    server.setReply({{}, TlsTestServer::Fault::SilentHandshake});
    Client client(server.port(), kHost);
    TlsSession &session = *client.session;

    EXPECT_EQ(session.handshake(), Outcome::WantRead);
    // Ten waits for the notifier that never comes; each call returns at once with the same.
    for (int round = 0; round < 10; ++round) {
        EXPECT_FALSE(ready(client.fd, Outcome::WantRead, 30)) << round;
        EXPECT_EQ(session.handshake(), Outcome::WantRead) << round;
    }
    EXPECT_FALSE(session.handshakeDone());
    EXPECT_EQ(session.failure().kind, Kind::None);
}

TEST_F(TlsSessionTest, ResetDuringTheHandshakeFails)
{
    TlsTestServer server(valid());
    server.setReply({{}, TlsTestServer::Fault::ResetInHandshake});
    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.handshake, Outcome::Failed);
    EXPECT_EQ(result.failure.kind, Kind::ConnectionLost);
}

// A server that speaks nothing newer than TLS 1.1 is refused; the cell shows the library's reason.
TEST_F(TlsSessionTest, OldProtocolFailsWithTheLibrarysReason)
{
    TlsTestServer server(valid());
    server.setReply({kAnswer, TlsTestServer::Fault::OldProtocolOnly});
    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.handshake, Outcome::Failed);
    EXPECT_EQ(result.failure.kind, Kind::HandshakeFailed);
    EXPECT_EQ(result.failure.detail, "tlsv1 alert protocol version");
}

TEST_F(TlsSessionTest, TwentyMegabytesArriveWhole)
{
    QByteArray body(20 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char('a' + (i * 7 + i / 4099) % 26);
    TlsTestServer server(valid());
    server.setReply({"HTTP/1.0 200 OK\r\n\r\n" + body});

    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.read, Outcome::Ended);
    ASSERT_EQ(result.answer.size(), 19 + 20 * 1024 * 1024);
    EXPECT_TRUE(result.answer == "HTTP/1.0 200 OK\r\n\r\n" + body);
}

// A reset is no end of the answer: what came before it must not pass for the whole answer.
TEST_F(TlsSessionTest, ResetMidAnswerFailsAfterTheFirstBytes)
{
    const QByteArray answer = "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1024 * 1024, 'h');
    TlsTestServer server(valid());
    server.setReply({answer, TlsTestServer::Fault::ResetMidAnswer});
    const Exchange result = exchange(server.port(), kHost);
    EXPECT_EQ(result.handshake, Outcome::Done);
    EXPECT_EQ(result.read, Outcome::Failed);
    EXPECT_EQ(result.failure.kind, Kind::ConnectionLost);
    EXPECT_LE(result.answer.size(), 19 + 512 * 1024);
    EXPECT_TRUE(answer.startsWith(result.answer));
}

// A long request leaves in parts, as the socket takes them, and a retry may hand over the rest
// from another buffer: the fetch code keeps its request in an array that can move.
TEST_F(TlsSessionTest, LongRequestGoesOutInPartsFromAnyBuffer)
{
    QByteArray request = "GET /" + QByteArray(8 * 1024 * 1024, 'p') + " HTTP/1.0\r\nHost: www.beispiel.de\r\n\r\n";
    TlsTestServer server(valid());
    Client client(server.port(), kHost);
    TlsSession &session = *client.session;
    ASSERT_EQ(client.handshake(), Outcome::Done);

    qsizetype at = 0;
    int partial = 0;
    int retries = 0;
    QByteArray moved; // after a wait the rest is handed over from here, a copy at another address
    Outcome outcome = Outcome::Done;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (at < request.size() && outcome != Outcome::Failed && Clock::now() < deadline) {
        const char *rest = moved.isEmpty() ? request.constData() + at : moved.constData();
        const int size = int(request.size() - at);
        int count = 0;
        outcome = session.write(rest, size, count);
        moved.clear();
        if (outcome == Outcome::Done) {
            partial += count < size;
            at += count;
        } else if (outcome != Outcome::Failed) {
            ++retries;
            ready(client.fd, outcome, 50);
            moved = request.mid(at);
        }
    }
    EXPECT_GT(retries, 0);
    EXPECT_EQ(outcome, Outcome::Done) << int(session.failure().kind) << session.failure().detail.constData();
    EXPECT_EQ(at, request.size());
    EXPECT_GT(partial, 0);

    std::vector<char> buffer(65000);
    int count = 0;
    EXPECT_EQ(client.read(buffer.data(), int(buffer.size()), count), Outcome::Done);
    ASSERT_TRUE(server.waitUntilServed(1));
    EXPECT_TRUE(server.connections()[0].request == request);
}

// A small read leaves the rest of the record decrypted inside the session, where no notifier
// sees it; the flag says so, and the next read gets it at once.
TEST_F(TlsSessionTest, PendingPlaintextIsReadWithoutWaiting)
{
    const QByteArray answer(1000, 'z');
    TlsTestServer server(valid());
    server.setReply({answer, TlsTestServer::Fault::NoCloseNotify});
    Client client(server.port(), kHost);
    TlsSession &session = *client.session;
    ASSERT_EQ(client.handshake(), Outcome::Done);
    int count = 0;
    ASSERT_EQ(client.write(kRequest.constData(), kRequest.size(), count), Outcome::Done);
    ASSERT_EQ(count, kRequest.size());

    char buffer[10];
    ASSERT_EQ(client.read(buffer, sizeof buffer, count), Outcome::Done);
    QByteArray got(buffer, count);
    EXPECT_TRUE(session.hasPendingPlaintext());
    while (session.hasPendingPlaintext() && got.size() < 2000) {
        ASSERT_EQ(session.read(buffer, sizeof buffer, count), Outcome::Done);
        got.append(buffer, count);
    }
    EXPECT_EQ(got, QByteArray(1000, 'z'));
    EXPECT_EQ(client.read(buffer, sizeof buffer, count), Outcome::Ended);
    EXPECT_EQ(session.read(buffer, sizeof buffer, count), Outcome::Ended);
}

// A server that hangs up while the request still goes out: the write fails, and the program
// is not ended by SIGPIPE.
TEST_F(TlsSessionTest, WritingToAServerThatHasGoneFails)
{
    TlsTestServer server(valid());
    server.setReply({{}, TlsTestServer::Fault::CloseAfterHandshake});
    Client client(server.port(), kHost);
    ASSERT_EQ(client.handshake(), Outcome::Done);
    ASSERT_TRUE(server.waitUntilServed(1));

    const QByteArray chunk(16 * 1024, 'r');
    Outcome outcome = Outcome::Done;
    for (int round = 0; round < 200 && outcome != Outcome::Failed; ++round) {
        int count = 0;
        outcome = client.write(chunk.constData(), chunk.size(), count, 1000);
        ready(client.fd, Outcome::WantRead, 5);
    }
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(client.session->failure().kind, Kind::ConnectionLost);
}

// Every session gives its state back when it goes, whichever way it ended.
TEST_F(TlsSessionTest, LiveCountReturnsToZeroOverManySessions)
{
    EXPECT_EQ(TlsSessionTesting::liveSessionCount(), 0);
    TlsTestServer good(valid());
    TlsTestServer selfSigned(leaf({kHost}, Leaf::SelfSigned));
    TlsTestServer silent(valid());
    silent.setReply({{}, TlsTestServer::Fault::SilentHandshake});

    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(exchange(good.port(), kHost).read, Outcome::Ended) << round;
        EXPECT_EQ(exchange(selfSigned.port(), kHost).failure.kind, Kind::SelfSigned) << round;
        std::vector<std::unique_ptr<Client>> waiting;
        for (int k = 0; k < 3; ++k) {
            waiting.push_back(std::make_unique<Client>(silent.port(), kHost));
            EXPECT_EQ(waiting.back()->session->handshake(), Outcome::WantRead);
        }
        EXPECT_EQ(TlsSessionTesting::liveSessionCount(), 3) << round;
    }
    EXPECT_EQ(TlsSessionTesting::liveSessionCount(), 0);
}

} // namespace
