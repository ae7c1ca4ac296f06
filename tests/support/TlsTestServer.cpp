#include "support/TlsTestServer.h"

#include "support/HttpTestServer.h"
#include "system/TlsSocketBio.h"

#include <gtest/gtest.h>

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLifetime = std::chrono::seconds(120);
constexpr auto kConnectionHold = std::chrono::seconds(15);
constexpr auto kRequestWait = std::chrono::seconds(3);
constexpr int kMaxConnections = 400;
// Large enough for a request that needs many partial writes.
constexpr int kMaxRequestBytes = 16 * 1024 * 1024;

// At most 50 ms, so that loops polling with it soon look at the stop flag again: 3000 ms left
// gives 50, 20 left gives 20, and a deadline already passed gives 0.
int waitMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 50));
}

// A socket listening on 127.0.0.1 or ::1 and a port the system picks; -1 when it cannot be had.
int listenOnLoopback(TlsTestServer::Loopback family, std::uint16_t &port)
{
    sockaddr_in6 address{};
    socklen_t length = TlsTestServer::loopbackAddress(family, 0, address);
    const int fd = ::socket(address.sin6_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    // Binding to port 0 lets the system choose; getsockname then overwrites address with the port
    // it chose.
    if (fd < 0 || ::bind(fd, generic, length) != 0 || ::listen(fd, 64) != 0 || getsockname(fd, generic, &length) != 0) {
        ADD_FAILURE() << "a loopback TLS listener could not be had: " << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // The port stands at the same place in both families' addresses.
    port = ntohs(address.sin6_port);
    return fd;
}

// Repeats an OpenSSL call that wants the socket until it succeeds (a result above 0); false
// when it fails, the deadline passes or the server stops.
template <typename Call>
bool drive(SSL *ssl, int fd, Clock::time_point deadline, const std::atomic<bool> &stop, Call call, int &result)
{
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, where an old entry would make a
        // call that merely has to wait look failed.
        ERR_clear_error();
        result = call();
        if (result > 0)
            return true;
        const int error = SSL_get_error(ssl, result);
        // The direction comes from OpenSSL and not from the kind of call, since a TLS read may
        // need to write and a write may need to read. Other errors leave 0, which ends the loop.
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0 || stop.load() || Clock::now() >= deadline) {
            ERR_clear_error();
            return false;
        }
        pollfd p{fd, events, 0};
        // The result does not matter: after readiness, a timeout or a signal the call is simply
        // tried again.
        poll(&p, 1, waitMs(deadline));
    }
}

// Waits until the deadline, the client closing or the server stopping, reading what comes.
void silentUntil(int fd, Clock::time_point deadline, const std::atomic<bool> &stop, bool untilFirstBytes)
{
    while (!stop.load() && Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs(deadline)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Ends on the client's close, on a real error, or on the first bytes when asked to; EAGAIN
        // and EINTR only mean waiting again.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || (n > 0 && untilFirstBytes))
            return;
    }
}

// Reads away what is left, so that closing sends a FIN and never a reset that could cost
// the client the end of the answer.
void drain(int fd)
{
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// An application data record whose 32 bytes of ciphertext no key decrypts.
QByteArray brokenRecord()
{
    return QByteArray("\x17\x03\x03\x00\x20", 5) + QByteArray(32, '\x5a');
}

// The whole answer and what follows it, gathered in memory and sent in one go, so that the
// client finds both in its first read; then the connection stays open until the client goes.
void answerInOneWrite(SSL *ssl, int fd, const TlsTestServer::Reply &reply, const std::atomic<bool> &stop)
{
    BIO *gathered = BIO_new(BIO_s_mem());
    if (!gathered)
        return;
    // From here on the session writes into memory; it still reads from the socket.
    SSL_set0_wbio(ssl, gathered);
    bool made = SSL_write(ssl, reply.bytes.constData(), int(reply.bytes.size())) == int(reply.bytes.size());
    if (reply.fault == TlsTestServer::Fault::CloseNotifyInTheSameWrite) {
        made = made && SSL_shutdown(ssl) >= 0;
    } else {
        const QByteArray broken = brokenRecord();
        made = made && BIO_write(gathered, broken.constData(), int(broken.size())) == int(broken.size());
    }
    char *data = nullptr;
    const long size = BIO_get_mem_data(gathered, &data);
    if (!made || size <= 0) {
        ADD_FAILURE() << "the TLS test server could not gather its answer";
        return;
    }
    const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
    if (sent != size)
        ADD_FAILURE() << "the TLS test server sent " << sent << " of " << size << " bytes in one write";
    silentUntil(fd, Clock::now() + kLifetime, stop, false);
}

} // namespace

socklen_t TlsTestServer::loopbackAddress(Loopback family, std::uint16_t port, sockaddr_in6 &address)
{
    address = sockaddr_in6{};
    if (family == Loopback::V6) {
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        return sizeof address;
    }
    // The IPv4 address is written into the same storage, which is the larger of the two types; the
    // returned length tells the socket calls how much of it counts.
    auto &v4 = reinterpret_cast<sockaddr_in &>(address);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(port);
    return sizeof v4;
}

TlsTestServer::TlsTestServer(const TestCertificates::Identity &identity, Loopback address)
{
    context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_chain_file(context, QFile::encodeName(identity.certificateFile)) != 1
        || SSL_CTX_use_PrivateKey_file(context, QFile::encodeName(identity.keyFile), SSL_FILETYPE_PEM) != 1) {
        ADD_FAILURE() << "the TLS test server cannot use " << identity.certificateFile.toStdString();
        return;
    }
    // With partial writes SSL_write reports what it has sent so far, so serve can move through a
    // long answer step by step. The second mode lets a retry come from another buffer address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    listenFd = listenOnLoopback(address, listenPort);
    if (listenFd < 0)
        return;
    if (!threads.start([this] { acceptLoop(); }))
        ADD_FAILURE() << "the TLS test server has no wake-up pipe";
}

TlsTestServer::~TlsTestServer()
{
    // Workers use the context and the acceptor uses the socket, so both are released only after
    // the threads are joined.
    threads.stop();
    if (listenFd >= 0)
        ::close(listenFd);
    SSL_CTX_free(context);
}

void TlsTestServer::setReply(const Reply &reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    fixedReply = reply;
    // While this is set replyFor passes the handler over; setHandler clears it, so the later of
    // the two calls decides.
    fixedReplySet = true;
}

void TlsTestServer::setHandler(Handler requestHandler)
{
    std::lock_guard<std::mutex> lock(mutex);
    handler = std::move(requestHandler);
    fixedReplySet = false;
}

std::vector<TlsTestServer::Connection> TlsTestServer::connections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

void TlsTestServer::resume()
{
    std::lock_guard<std::mutex> lock(mutex);
    resumeCalled = true;
    resumeWake.notify_all();
}

bool TlsTestServer::resumed(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!resumeCalled && !stopping() && Clock::now() < deadline)
        resumeWake.wait_for(lock, std::chrono::milliseconds(50));
    return resumeCalled;
}

int TlsTestServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(seen.size());
}

bool TlsTestServer::waitUntilServed(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    // seen grows when a connection is admitted, so its size alone would be reached before the
    // worker has stored anything; active must be back at 0 as well.
    return idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this, count] { return int(seen.size()) >= count && active == 0; });
}

void TlsTestServer::acceptLoop()
{
    threads.acceptUntilStopped(listenFd, SOCK_CLOEXEC | SOCK_NONBLOCK, kLifetime,
                               [this](int fd) -> std::function<void()> {
                                   std::lock_guard<std::mutex> lock(mutex);
                                   // Entries are not removed, so this limits the connections of
                                   // the server's whole life. The empty function makes
                                   // acceptUntilStopped close the socket.
                                   if (int(seen.size()) >= kMaxConnections)
                                       return {};
                                   // The worker gets an index and not a reference, because a later
                                   // emplace_back may move the entries.
                                   const int index = int(seen.size());
                                   seen.emplace_back();
                                   ++active;
                                   return [this, fd, index] { serve(fd, index); };
                               });
}

TlsTestServer::Reply TlsTestServer::replyFor(const QByteArray &request)
{
    Handler current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fixedReplySet)
            return fixedReply;
        // Copied so that it runs without the lock: a handler may then call the server's own
        // locking methods without a deadlock, and a slow one does not hold up other connections.
        current = handler;
    }
    if (current)
        return current(request);
    return Reply{HttpTestServer::okResponse("<html>ok</html>")};
}

void TlsTestServer::serve(int fd, int index)
{
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const auto deadline = Clock::now() + kConnectionHold;
    const auto requestDeadline = Clock::now() + kRequestWait;

    // Faults before the request come from the fixed reply: a handler sees only a request.
    Fault early = Fault::None;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fixedReplySet)
            early = fixedReply.fault;
    }

    Connection connection;
    if (early == Fault::SilentHandshake) {
        silentUntil(fd, deadline, threads.stopFlag, false);
    } else if (early == Fault::ResetInHandshake) {
        silentUntil(fd, requestDeadline, threads.stopFlag, true);
        const linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else if (SSL *ssl = SSL_new(context)) {
        if (BIO *bio = newSocketBio(fd))
            SSL_set_bio(ssl, bio, bio);
        SSL_set_accept_state(ssl);
        if (early == Fault::OldProtocolOnly) {
            // The system's configuration forbids TLS 1.1 at the default security level.
            SSL_set_security_level(ssl, 0);
            SSL_set_min_proto_version(ssl, TLS1_VERSION);
            SSL_set_max_proto_version(ssl, TLS1_1_VERSION);
        }
        int result = 0;
        connection.handshake = drive(
            ssl, fd, requestDeadline, threads.stopFlag, [ssl] { return SSL_do_handshake(ssl); }, result);
        if (const char *name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name))
            connection.serverName = name;
        std::vector<char> buffer(64 * 1024);
        bool complete = false;
        while (connection.handshake && early != Fault::CloseAfterHandshake && !complete
               && connection.request.size() < kMaxRequestBytes
               && drive(
                   ssl, fd, requestDeadline, threads.stopFlag,
                   [&] { return SSL_read(ssl, buffer.data(), int(buffer.size())); }, result)) {
            // Only the new bytes and the three before them can complete the empty line.
            const qsizetype from = std::max<qsizetype>(connection.request.size() - 3, 0);
            connection.request.append(buffer.data(), result);
            complete = connection.request.indexOf("\r\n\r\n", from) >= 0;
        }
        const Reply reply = complete ? replyFor(connection.request) : Reply{};
        const bool inOneWrite = reply.fault == Fault::CloseNotifyInTheSameWrite
                                || reply.fault == Fault::BrokenRecordInTheSameWrite;
        if (complete && inOneWrite) {
            answerInOneWrite(ssl, fd, reply, threads.stopFlag);
        } else if (complete) {
            const QByteArray &bytes = reply.bytes;
            const qsizetype end = reply.fault == Fault::ResetMidAnswer ? bytes.size() / 2 : bytes.size();
            const qsizetype pause = reply.fault == Fault::PauseMidAnswer ? std::clamp<qsizetype>(reply.pauseAt, 0, end)
                                                                         : end;
            qsizetype at = 0;
            const auto writeUpTo = [&](qsizetype to) {
                while (at < to
                       && drive(
                           ssl, fd, deadline, threads.stopFlag,
                           [&] {
                               return SSL_write(ssl, bytes.constData() + at,
                                                int(std::min<qsizetype>(to - at, INT_MAX)));
                           },
                           result))
                    at += result;
            };
            writeUpTo(pause);
            if (at == pause && (pause == end || resumed(deadline)))
                writeUpTo(end);
            // SSL_shutdown gives 0 once close_notify is out; the client's own is not awaited.
            if (at == bytes.size() && (reply.fault == Fault::None || reply.fault == Fault::PauseMidAnswer))
                drive(
                    ssl, fd, deadline, threads.stopFlag,
                    [ssl] {
                        const int done = SSL_shutdown(ssl);
                        return done == 0 ? 1 : done;
                    },
                    result);
            if (reply.fault == Fault::ResetMidAnswer) {
                const linger hard{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
        }
        SSL_free(ssl);
    }
    drain(fd);
    ::close(fd);

    std::lock_guard<std::mutex> lock(mutex);
    seen[size_t(index)] = connection;
    --active;
    idle.notify_all();
}
