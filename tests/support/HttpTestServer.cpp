#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bounds the accept loop as a whole, however many connections come.
constexpr auto kLifetime = std::chrono::seconds(120);
// Bounds one sendAll call, and in serve the silent, dripping and endless answers. sendAll starts a
// new hold at each call, so an answer sent in pieces can outlast a single one.
constexpr auto kConnectionHold = std::chrono::seconds(15);
// A client whose request never completes gets the connection closed, so it fails fast
// instead of waiting for its own time limit.
constexpr auto kRequestWait = std::chrono::seconds(3);
// Connections past this count get no slot and no serving function, so the recorded vectors stop
// growing.
constexpr int kMaxConnections = 400;
// Checked before each read, so a request may pass it by less than one 4096-byte buffer. Reading
// then stops and the request is answered as it stands.
constexpr int kMaxRequestBytes = 64 * 1024;

// A TCP socket on 127.0.0.1 (or ::1 for AF_INET6) and port (0: one the system picks), listening with
// backlog unless that is negative; -1 when any step fails, and the test fails with it. address
// gets the socket's address, port included.
int loopbackSocket(int backlog, sockaddr_storage &address, int family = AF_INET, std::uint16_t port = 0)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ADD_FAILURE() << "no socket for a loopback listener: " << std::strerror(errno);
        return -1;
    }
    const int yes = 1;
    // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    address = sockaddr_storage{};
    socklen_t length = sizeof(sockaddr_in);
    if (family == AF_INET6) {
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(port);
        length = sizeof v6;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    } else {
        auto &v4 = reinterpret_cast<sockaddr_in &>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(port);
    }
    // The order matters: getsockname comes last because with port 0 the number is known only after
    // the bind. A negative backlog skips listen and leaves the socket bound only.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || (backlog >= 0 && ::listen(fd, backlog) != 0)
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // The message is built before close, which could overwrite errno.
        ADD_FAILURE() << "a loopback listener could not bind or listen on port "
                      << (port != 0 ? std::to_string(port) : std::string("0 (any)")) << ": " << std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The port of a loopback socket's address, either family.
std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
}

// Rounds down to whole milliseconds and never goes negative, since poll takes a negative timeout
// as "wait forever". With 0.9 ms left it gives 0, and the caller's loop polls without waiting
// until the deadline has passed.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, INT_MAX));
}

// At most 50 ms at a time, so a loop that polls with it sees the stop flag soon even when its
// deadline is seconds away.
int pollSliceMs(Clock::time_point deadline)
{
    return std::min(msLeft(deadline), 50);
}

// Sends everything or gives up when the client is gone or the server stops; counts what went.
bool sendAll(int fd, const char *data, size_t size, const std::atomic<bool> &stop, qint64 &sentBytes)
{
    const auto deadline = Clock::now() + kConnectionHold;
    while (size > 0) {
        if (stop.load() || Clock::now() > deadline)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // A timeout or an interrupted poll goes back to the stop and deadline checks. A reset
        // connection counts as ready, and the send below then reports the error.
        if (poll(&p, 1, 50) <= 0)
            continue;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
        // whole test process. MSG_DONTWAIT keeps a full send buffer from blocking past the
        // deadline.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
        // Counted per partial send, so the total is right even when a later send fails.
        sentBytes += n;
    }
    return true;
}

// Waits ms while watching the connection: false as soon as the client has closed or
// reset it, or the server stops. What the client sends meanwhile is counted in heard.
bool quietFor(int fd, int ms, const std::atomic<bool> &stop, std::atomic<qint64> &heard)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (stop.load())
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, pollSliceMs(deadline)) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (n > 0)
            heard += n;
    }
    return true;
}

// Waits without looking at the connection, unlike quietFor; false only when the server stops.
// Sleeps are at most 10 ms long and the last one is not shortened: pause(25) sleeps three times,
// about 30 ms. Zero or less returns true at once.
bool pause(int ms, const std::atomic<bool> &stop)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (stop.load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
    return true;
}

} // namespace

// The port is stored before the accept thread starts. If no listener could be made, no thread
// runs, port() stays 0 and the test has already been failed by loopbackSocket.
HttpTestServer::HttpTestServer(Handler requestHandler, Loopback on, std::uint16_t port)
    : handler(std::move(requestHandler))
{
    sockaddr_storage address{};
    listenFd = loopbackSocket(64, address, on == Loopback::IPv6 ? AF_INET6 : AF_INET, port);
    if (listenFd < 0)
        return;
    listenPort = portOf(address);
    if (!threads.start([this] { acceptLoop(); }))
        ADD_FAILURE() << "the test server has no wake-up pipe";
}

HttpTestServer::~HttpTestServer()
{
    // Before the listener is closed: the accept loop uses that descriptor, and a closed number
    // could be given to another file while the loop still polls it.
    threads.stop();
    if (listenFd >= 0)
        ::close(listenFd);
}

// A fixed reply takes precedence over the handler until setHandler clears it. It also reaches
// connections already accepted whose answer has not been looked up yet.
void HttpTestServer::setReply(const Reply &reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    fixedReply = reply;
    fixedReplySet = true;
}

void HttpTestServer::setHandler(Handler requestHandler)
{
    std::lock_guard<std::mutex> lock(mutex);
    handler = std::move(requestHandler);
    fixedReplySet = false;
}

// The two values are atomics outside the mutex; serve loads them once per connection, so a change
// does not affect a request being read.
void HttpTestServer::setSlowReading(int bytes, int pauseMs)
{
    readBytes = bytes;
    readPauseMs = pauseMs;
    // Accepted connections take the listener's buffer size, and with it the window they offer.
    setsockopt(listenFd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// Returns a copy, so the caller can look through it while connections go on. A connection still
// being read has an empty entry.
std::vector<QByteArray> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

std::vector<qint64> HttpTestServer::requestTimesMs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return arrivals;
}

// Slots are added at accept, so this includes connections that are still being served.
int HttpTestServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(recorded.size());
}

// Gives 0 for an unknown index, and also until the connection is finished, because serve stores
// the total at its very end.
qint64 HttpTestServer::bytesSent(int index) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return index >= 0 && size_t(index) < sent.size() ? sent[size_t(index)] : 0;
}

// True at once if nothing has connected yet; a test that expects a connection needs
// waitUntilServed. False means the time ran out.
bool HttpTestServer::waitUntilIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return active == 0; });
}

bool HttpTestServer::waitUntilServed(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this, count] { return int(recorded.size()) >= count && active == 0; });
}

QByteArray HttpTestServer::okResponse(const QByteArray &body)
{
    return QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n") + body;
}

// The slot is filled in under the lock before the serving function is handed back. One index
// therefore fits recorded, arrivals and sent alike, and active already counts a connection whose
// serving has not begun.
void HttpTestServer::acceptLoop()
{
    threads.acceptUntilStopped(listenFd, SOCK_CLOEXEC, kLifetime, [this](int fd) -> std::function<void()> {
        std::lock_guard<std::mutex> lock(mutex);
        if (int(recorded.size()) >= kMaxConnections)
            return {};
        const int index = int(recorded.size());
        recorded.emplace_back();
        arrivals.push_back(-1);
        sent.push_back(0);
        ++active;
        return [this, fd, index] { serve(fd, index); };
    });
}

// The handler is copied under the lock and called without it. A slow handler then holds up no
// other connection, and it may call the server's own methods without a deadlock.
HttpTestServer::Reply HttpTestServer::replyFor(const QByteArray &request)
{
    Handler current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (fixedReplySet)
            return fixedReply;
        current = handler;
    }
    if (current)
        return current(request);
    return Reply{okResponse("<html>ok</html>")};
}

void HttpTestServer::serve(int fd, int index)
{
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    const auto deadline = Clock::now() + kConnectionHold;
    const auto requestDeadline = Clock::now() + kRequestWait;

    bool closeAtOnce = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        closeAtOnce = fixedReplySet && fixedReply.fault == Fault::CloseBeforeReading;
    }

    const int pace = readBytes.load();
    const int pauseMs = readPauseMs.load();
    QByteArray request;
    bool clientGone = false;
    while (!closeAtOnce && !stopping() && !request.contains("\r\n\r\n") && request.size() < kMaxRequestBytes) {
        if (Clock::now() >= requestDeadline) {
            clientGone = true; // not a request: close without an answer
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, pollSliceMs(requestDeadline)) <= 0)
            continue;
        char buffer[4096];
        const size_t size = pace > 0 ? std::min(sizeof buffer, size_t(pace)) : sizeof buffer;
        const ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0) {
            clientGone = true;
            break;
        }
        request.append(buffer, int(n));
        if (pauseMs > 0 && !pause(pauseMs, threads.stopFlag))
            break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        recorded[size_t(index)] = request;
        if (request.contains("\r\n\r\n"))
            arrivals[size_t(index)] =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    }

    qint64 sentBytes = 0;
    const auto push = [&](const char *data, size_t size) {
        return sendAll(fd, data, size, threads.stopFlag, sentBytes);
    };
    if (!closeAtOnce && !clientGone) {
        const Reply reply = replyFor(request);
        const QByteArray &bytes = reply.bytes;
        const size_t half = size_t(bytes.size() / 2);
        switch (reply.fault) {
        case Fault::None:
            push(bytes.constData(), size_t(bytes.size()));
            break;
        case Fault::SmallChunks: {
            const qsizetype step = std::max(reply.chunkSize, 1);
            for (qsizetype at = 0; at < bytes.size() && !stopping(); at += step) {
                const size_t size = size_t(std::min<qsizetype>(step, bytes.size() - at));
                if (!push(bytes.constData() + at, size) || !pause(1, threads.stopFlag))
                    break;
            }
            break;
        }
        case Fault::Delay:
            if (pause(reply.delayMs, threads.stopFlag))
                push(bytes.constData(), size_t(bytes.size()));
            break;
        case Fault::NeverAnswer:
            // Silent until the client closes, the hold runs out or the server stops.
            quietFor(fd, msLeft(deadline), threads.stopFlag, heardAfter);
            break;
        case Fault::CloseWithoutData:
        case Fault::CloseBeforeReading:
            break;
        case Fault::CloseMidAnswer:
            push(bytes.constData(), half);
            break;
        case Fault::Reset: {
            push(bytes.constData(), half);
            const linger hard{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        }
        case Fault::Drip: {
            const qsizetype step = std::max(reply.chunkSize, 1);
            // Stops early once the client has gone, so a client that gives up frees the server too.
            for (qsizetype at = 0; at < bytes.size() && Clock::now() < deadline; at += step) {
                const size_t size = size_t(std::min<qsizetype>(step, bytes.size() - at));
                if (!push(bytes.constData() + at, size)
                    || (at + qsizetype(size) < bytes.size()
                        && !quietFor(fd, reply.delayMs, threads.stopFlag, heardAfter)))
                    break;
            }
            break;
        }
        case Fault::SplitPause: {
            const size_t first = size_t(std::clamp<qsizetype>(reply.splitAt, 0, bytes.size()));
            if (push(bytes.constData(), first) && quietFor(fd, reply.delayMs, threads.stopFlag, heardAfter))
                push(bytes.constData() + first, size_t(bytes.size()) - first);
            break;
        }
        case Fault::Endless: {
            const QByteArray filler(64 * 1024, 'x');
            if (!push(bytes.constData(), size_t(bytes.size())))
                break;
            // Ends when a send fails because the client has gone, or at the server's own limits.
            while (sentBytes < kEndlessBytes && Clock::now() < deadline) {
                const size_t size = size_t(std::min<qint64>(filler.size(), kEndlessBytes - sentBytes));
                if (!push(filler.constData(), size))
                    break;
            }
            break;
        }
        }
    }
    ::close(fd);

    std::lock_guard<std::mutex> lock(mutex);
    sent[size_t(index)] = sentBytes;
    --active;
    idle.notify_all();
}

namespace {

// A socket bound to 127.0.0.1 (or ::1 for AF_INET6) and port (0: one the system picks), not
// listening and without SO_REUSEADDR, so that no other socket may bind the address while it is
// open; -1 with errno when that fails. bound gets the port.
int heldSocket(int family, std::uint16_t port, std::uint16_t &bound)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_storage address{};
    socklen_t length = sizeof(sockaddr_in);
    if (family == AF_INET6) {
        const int yes = 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(port);
        length = sizeof v6;
    } else {
        auto &v4 = reinterpret_cast<sockaddr_in &>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4.sin_port = htons(port);
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    bound = portOf(address);
    return fd;
}

} // namespace

HttpTestServer::HttpTestServer(Handler requestHandler, RefusingPort &&held)
    : handler(std::move(requestHandler))
{
    const std::uint16_t port = held.port();
    const int fd = held.release();
    if (fd < 0 || ::listen(fd, 64) != 0) {
        ADD_FAILURE() << "the test server cannot listen on the port held for it: " << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    listenFd = fd;
    listenPort = port;
    if (!threads.start([this] { acceptLoop(); }))
        ADD_FAILURE() << "the test server has no wake-up pipe";
}

RefusingPort::RefusingPort(HttpTestServer::Loopback on, std::uint16_t port)
{
    fd = heldSocket(on == HttpTestServer::Loopback::IPv6 ? AF_INET6 : AF_INET, port, boundPort);
    if (fd < 0) {
        boundPort = 0;
        ADD_FAILURE() << "no port to refuse connections on: " << std::strerror(errno);
    }
}

RefusingPort::RefusingPort(RefusingPort &&other) noexcept
    : fd(other.fd)
    , boundPort(other.boundPort)
{
    other.fd = -1;
    other.boundPort = 0;
}

RefusingPort::~RefusingPort()
{
    if (fd >= 0)
        ::close(fd);
}

int RefusingPort::release()
{
    const int held = fd;
    fd = -1;
    boundPort = 0;
    return held;
}

PortOnBothLoopbacks::PortOnBothLoopbacks()
    : PortOnBothLoopbacks(find())
{
}

PortOnBothLoopbacks::PortOnBothLoopbacks(Held held)
    : v4(held.v4Fd, held.port)
    , v6(held.v6Fd, held.port)
    , number(held.port)
{
}

PortOnBothLoopbacks::Held PortOnBothLoopbacks::find()
{
    // Choosing the port, not retrying a check: most ports the system picks on ::1 are free on
    // 127.0.0.1 too, a few are another process's there.
    for (int attempt = 0; attempt < 64; ++attempt) {
        Held held;
        held.v6Fd = heldSocket(AF_INET6, 0, held.port);
        if (held.v6Fd < 0)
            break;
        std::uint16_t same = 0;
        held.v4Fd = heldSocket(AF_INET, held.port, same);
        if (held.v4Fd >= 0)
            return held;
        ::close(held.v6Fd);
    }
    ADD_FAILURE() << "no port free on both 127.0.0.1 and ::1: " << std::strerror(errno);
    return {};
}

// Opens connections to its own listener until one stays unanswered, at most eight. Typically the
// first is queued and the second gets no answer within 300 ms, so full() turns true. Any other
// error ends the attempts with full() false, which a test should check.
FullBacklogListener::FullBacklogListener()
{
    sockaddr_storage address{};
    // The smallest queue there is: one waiting connection fills it, the next handshake is dropped.
    listenFd = loopbackSocket(0, address);
    if (listenFd < 0)
        return;
    listenPort = portOf(address);

    for (int attempt = 0; attempt < 8 && !queueFull; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        // Kept open until the destructor: the queued connections are what fills the queue.
        fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(sockaddr_in)) == 0)
            continue;
        if (errno != EINPROGRESS)
            return;
        // Writable means the handshake was answered, so the queue still had room and the next
        // attempt follows. A timeout, poll's 0, is the sign being looked for.
        pollfd p{fd, POLLOUT, 0};
        // On loopback an answered handshake takes well under a millisecond.
        queueFull = poll(&p, 1, 300) == 0;
    }
}

FullBacklogListener::~FullBacklogListener()
{
    for (int fd : fillers)
        ::close(fd);
    if (listenFd >= 0)
        ::close(listenFd);
}
