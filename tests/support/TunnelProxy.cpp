#include "support/TunnelProxy.h"

#include <gtest/gtest.h>

#include <QList>

#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for fd to be readable until deadline, or for the wake pipe; false when neither came in time.
bool readable(int fd, int wake, Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    // A wake-up gives false even when fd has data too, so stopping wins over reading.
    return ::poll(fds, 2, int(left)) > 0 && fds[0].revents != 0 && fds[1].revents == 0;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error; otherwise SIGPIPE could end the test program.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// The port after the last ':' of the CONNECT line's target, or 0.
std::uint16_t targetPort(const QByteArray &head)
{
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 2 || parts[0] != "CONNECT")
        return 0;
    const QByteArray target = parts[1];
    bool ok = false;
    // "CONNECT example.test:8443 HTTP/1.1" gives 8443. The last colon counts, so "[::1]:8443"
    // gives 8443 as well.
    const uint port = target.mid(target.lastIndexOf(':') + 1).toUInt(&ok);
    return ok && port > 0 && port < 65536 ? std::uint16_t(port) : 0;
}

} // namespace

TunnelProxy::TunnelProxy(Answer how)
    : answer(how)
{
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address leaves the port at 0, so the system picks a free one and getsockname() tells
    // which. On failure no thread starts and port() stays 0.
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listenFd, 16) != 0
        || ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "the tunnel proxy cannot listen: " << std::strerror(errno);
        return;
    }
    listenPort = ntohs(address.sin_port);
    if (!threads.start([this] { acceptLoop(); }))
        ADD_FAILURE() << "the tunnel proxy has no wake-up pipe";
}

TunnelProxy::~TunnelProxy()
{
    // The threads must end before the descriptor is closed, because the accept loop still uses it.
    threads.stop();
    if (listenFd >= 0)
        ::close(listenFd);
}

std::vector<QByteArray> TunnelProxy::heads() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

QByteArray TunnelProxy::refusalPage(Answer how)
{
    const QByteArray status = how == Answer::Forbidden ? "403 Forbidden" : "407 Proxy Authentication Required";
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n\r\n<html>Proxy sagt: " + status + "</html>";
}

void TunnelProxy::release()
{
    const std::lock_guard<std::mutex> lock(mutex);
    releaseCalled = true;
    releaseWake.notify_all();
}

bool TunnelProxy::released(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!releaseCalled && !threads.stopping() && Clock::now() < deadline)
        releaseWake.wait_for(lock, std::chrono::milliseconds(50));
    return releaseCalled;
}

void TunnelProxy::acceptLoop()
{
    threads.acceptUntilStopped(listenFd, SOCK_CLOEXEC, std::chrono::minutes(2), [this](int fd) {
        return std::function<void()>([this, fd] {
            serve(fd);
            ::close(fd);
        });
    });
}

void TunnelProxy::serve(int fd)
{
    QByteArray head;
    const auto headDeadline = Clock::now() + std::chrono::seconds(3);
    while (head.indexOf("\r\n\r\n") < 0 && readable(fd, threads.wakePipe[0], headDeadline)) {
        char chunk[1024];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        head.append(chunk, n);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(head);
    }
    if (answer == Answer::Forbidden || answer == Answer::AuthenticationRequired) {
        sendAll(fd, refusalPage(answer));
        return;
    }
    const std::uint16_t port = targetPort(head);
    const int far = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (far < 0 || port == 0 || ::connect(far, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        sendAll(fd, "HTTP/1.0 502 Bad Gateway\r\n\r\n");
        if (far >= 0)
            ::close(far);
        return;
    }
    const bool opened = answer == Answer::ContinueThenOpen
                            ? sendAll(fd, "HTTP/1.1 100 Continue\n\n")
                                  && released(Clock::now() + std::chrono::seconds(15))
                                  && sendAll(fd, "HTTP/1.1 200 Connection established\n\n")
                            : sendAll(fd, "HTTP/1.0 200 Connection established\r\n\r\n");
    if (!opened || answer == Answer::OpenThenClose) {
        ::close(far);
        return;
    }
    const auto end = Clock::now() + std::chrono::seconds(15);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0 || threads.stopFlag)
            break;
        pollfd fds[3] = {{fd, POLLIN, 0}, {far, POLLIN, 0}, {threads.wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 3, int(left)) <= 0 || fds[2].revents != 0)
            break;
        char chunk[65536];
        const int from = fds[0].revents != 0 ? fd : far;
        const int to = from == fd ? far : fd;
        const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
        if (n <= 0 || !sendAll(to, QByteArray::fromRawData(chunk, n)))
            break;
    }
    ::close(far);
}
