#include "platform/Sockets.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kNotSocket = 10038;    // the handle names no open socket
constexpr int kConnReset = 10054;    // the connection was reset or failed

struct Entry {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Sockets::Sink sink;
};

struct Layer {
    std::map<int, Entry> sockets;
    int nextHandle = 1;
    int startups = 0;
    int error = 0;
    std::map<QByteArray, std::optional<std::uint32_t>> hosts;
    bool strict = false;
    std::uint16_t port = 80;
    int startupFailure = 0;
    bool sendFailure = false;
    // Notifiers of closed sockets wait here until none of them is emitting any more.
    std::vector<std::unique_ptr<QSocketNotifier>> retired;
    std::vector<QSocketNotifier *> emitting;
};

Layer &layer()
{
    // Never destroyed: notifiers must not outlive the event dispatcher at exit.
    static Layer *instance = new Layer;
    return *instance;
}

Entry *find(int socket)
{
    Layer &l = layer();
    const auto it = l.sockets.find(socket);
    return it == l.sockets.end() ? nullptr : &it->second;
}

void purgeRetired()
{
    Layer &l = layer();
    auto &retired = l.retired;
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [&l](const std::unique_ptr<QSocketNotifier> &n) {
                                     return std::find(l.emitting.begin(), l.emitting.end(), n.get())
                                         == l.emitting.end();
                                 }),
                  retired.end());
}

bool setNonBlocking(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

std::int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool waitConnected(int fd, int timeoutMs)
{
    const std::int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        const int r = poll(&p, 1, int(std::min<std::int64_t>(left, INT_MAX)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        int soError = 0;
        socklen_t len = sizeof soError;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
            return false;
        return soError == 0;
    }
}

} // namespace

namespace Sockets {

int WSAStartup(std::uint16_t version)
{
    Layer &l = layer();
    if (l.startupFailure != 0)
        return l.startupFailure;
    if ((version & 0xFF) < 1)
        return WSAVERNOTSUPPORTED;
    ++l.startups;
    return 0;
}

int WSACleanup()
{
    Layer &l = layer();
    if (l.startups == 0)
        return WSANOTINITIALISED;
    --l.startups;
    return 0;
}

int startupCount()
{
    return layer().startups;
}

std::optional<std::uint32_t> resolveHost(const QByteArray &name)
{
    Layer &l = layer();
    if (name.isEmpty())
        return std::nullopt;
    const auto it = l.hosts.find(name.toLower());
    if (it != l.hosts.end())
        return it->second;
    in_addr numeric{};
    if (inet_pton(AF_INET, name.constData(), &numeric) == 1)
        return ntohl(numeric.s_addr);
    if (l.strict)
        return std::nullopt;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<std::uint32_t> address;
    if (found->ai_family == AF_INET && found->ai_addr)
        address = ntohl(reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

int openTcpSocket()
{
    Layer &l = layer();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    while (l.sockets.count(l.nextHandle))
        l.nextHandle = l.nextHandle == INT_MAX ? 1 : l.nextHandle + 1;
    const int handle = l.nextHandle;
    l.nextHandle = l.nextHandle == INT_MAX ? 1 : l.nextHandle + 1;
    l.sockets[handle].fd = fd;
    return handle;
}

bool connectSocket(int socket, std::uint32_t address, std::uint16_t port, int timeoutMs)
{
    Entry *entry = find(socket);
    if (!entry)
        return false;
    const int fd = entry->fd;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);

    // Non-blocking for the attempt only, so the caller's time limit holds instead of the system's.
    if (!setNonBlocking(fd, true))
        return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0;
    if (!connected && (errno == EINPROGRESS || errno == EINTR))
        connected = waitConnected(fd, std::max(timeoutMs, 1));
    return setNonBlocking(fd, false) && connected;
}

bool attachNotifier(int socket, Sink sink)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || !sink || !setNonBlocking(entry->fd, true))
        return false;
    if (entry->notifier) {
        entry->notifier->setEnabled(false);
        layer().retired.push_back(std::move(entry->notifier));
    }
    entry->sink = std::move(sink);
    entry->notifier = std::make_unique<QSocketNotifier>(entry->fd, QSocketNotifier::Read);
    QSocketNotifier *notifier = entry->notifier.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [socket, notifier] {
        Layer &l = layer();
        purgeRetired();
        Entry *current = find(socket);
        if (!current || current->notifier.get() != notifier)
            return;
        // A copy, because the sink may close the socket and so drop the entry.
        const Sink deliver = current->sink;
        l.emitting.push_back(notifier);
        deliver(socket);
        l.emitting.pop_back();
    });
    return true;
}

int sendBytes(int socket, const QByteArray &bytes)
{
    Layer &l = layer();
    Entry *entry = find(socket);
    if (!entry) {
        l.error = kNotSocket;
        return -1;
    }
    if (l.sendFailure) {
        l.error = kConnReset;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::send(entry->fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            l.error = (errno == EAGAIN || errno == EWOULDBLOCK) ? WSAEWOULDBLOCK : kConnReset;
            return -1;
        }
        return int(n);
    }
}

int receive(int socket, char *buffer, int size)
{
    Layer &l = layer();
    Entry *entry = find(socket);
    if (!entry) {
        l.error = kNotSocket;
        return -1;
    }
    const ssize_t n = ::recv(entry->fd, buffer, size_t(std::max(size, 0)), 0);
    if (n < 0) {
        l.error = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? WSAEWOULDBLOCK : kConnReset;
        return -1;
    }
    return int(n);
}

int lastError()
{
    return layer().error;
}

void closeSocket(int socket)
{
    Layer &l = layer();
    const auto it = l.sockets.find(socket);
    if (it == l.sockets.end())
        return;
    if (it->second.notifier) {
        it->second.notifier->setEnabled(false);
        l.retired.push_back(std::move(it->second.notifier));
    }
    ::close(it->second.fd);
    l.sockets.erase(it);
    purgeRetired();
}

bool isOpen(int socket)
{
    return find(socket) != nullptr;
}

int openSocketCount()
{
    return int(layer().sockets.size());
}

void setHostAddress(const QByteArray &name, std::optional<std::uint32_t> address)
{
    layer().hosts[name.toLower()] = address;
}

void clearHostTable()
{
    layer().hosts.clear();
}

void setStrictHostTable(bool strict)
{
    layer().strict = strict;
}

void setDirectPort(std::uint16_t port)
{
    layer().port = port;
}

std::uint16_t directPort()
{
    return layer().port;
}

void setStartupFailure(int code)
{
    layer().startupFailure = code;
}

void setSendFailure(bool fail)
{
    layer().sendFailure = fail;
}

} // namespace Sockets
