#include "platform/Sockets.h"

#include "platform/SocketsTesting.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kNotSocket = 10038; // the handle names no open socket
constexpr int kConnReset = 10054; // the connection was reset or failed

struct Entry {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Sockets::Sink sink;
    Sockets::ConnectDone connectDone;
};

// Answers of lookups that ran on threads of their own, waiting for the GUI thread.
// Never destroyed, so a lookup that ends while the program ends still has somewhere
// to write.
struct Resolver {
    std::mutex mutex;
    std::vector<std::pair<int, std::optional<std::uint32_t>>> answers;
    int wakeRead = -1;
    int wakeWrite = -1;
    QSocketNotifier *notifier = nullptr;
};

struct Layer {
    std::map<int, Entry> sockets;
    int nextHandle = 1;
    int startups = 0;
    int error = 0;
    Sockets::HostMap hosts;
    bool strict = false;
    std::uint16_t port = 80;
    int startupFailure = 0;
    bool sendFailure = false;
    bool attachFailure = false;
    // Notifiers of closed sockets wait here until none of them is emitting any more.
    std::vector<std::unique_ptr<QSocketNotifier>> retired;
    std::vector<QSocketNotifier *> emitting;
    std::map<int, Sockets::LookupDone> lookups;
    int nextLookup = 1;
    QObject *context = nullptr;
    Resolver *resolver = nullptr;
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

void retireNotifier(Entry &entry)
{
    if (!entry.notifier)
        return;
    entry.notifier->setEnabled(false);
    layer().retired.push_back(std::move(entry.notifier));
}

// Gives the socket's entry a new notifier of type; each activation runs act on the entry while
// that notifier is still the socket's own. An emitting notifier is never deleted under itself,
// even when act closes the socket.
void watch(int socket, Entry &entry, QSocketNotifier::Type type, std::function<void(Entry &)> act)
{
    entry.notifier = std::make_unique<QSocketNotifier>(entry.fd, type);
    QSocketNotifier *notifier = entry.notifier.get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [socket, notifier, act = std::move(act)] {
        Layer &l = layer();
        purgeRetired();
        Entry *current = find(socket);
        if (!current || current->notifier.get() != notifier)
            return;
        l.emitting.push_back(notifier);
        act(*current);
        l.emitting.pop_back();
    });
}

bool setNonBlocking(int fd, bool on)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

QObject *context()
{
    Layer &l = layer();
    if (!l.context)
        l.context = new QObject;
    return l.context;
}

// Hands the answer to whoever still waits for the lookup.
void answerLookup(int lookup, std::optional<std::uint32_t> address)
{
    Layer &l = layer();
    const auto it = l.lookups.find(lookup);
    if (it == l.lookups.end())
        return;
    const Sockets::LookupDone done = std::move(it->second);
    l.lookups.erase(it);
    done(address);
}

void answerLater(int lookup, std::optional<std::uint32_t> address, int delayMs)
{
    if (delayMs < 0)
        return;
    QTimer::singleShot(delayMs, context(), [lookup, address] { answerLookup(lookup, address); });
}

void collectResolved()
{
    Resolver &r = *layer().resolver;
    char drain[256];
    while (::read(r.wakeRead, drain, sizeof drain) > 0) {
    }
    std::vector<std::pair<int, std::optional<std::uint32_t>>> answers;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        answers.swap(r.answers);
    }
    for (const auto &[lookup, address] : answers)
        answerLookup(lookup, address);
}

Resolver *resolver()
{
    Layer &l = layer();
    if (l.resolver)
        return l.resolver;
    int wake[2] = {-1, -1};
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    l.resolver = new Resolver;
    l.resolver->wakeRead = wake[0];
    l.resolver->wakeWrite = wake[1];
    l.resolver->notifier = new QSocketNotifier(wake[0], QSocketNotifier::Read, context());
    QObject::connect(l.resolver->notifier, &QSocketNotifier::activated, context(), collectResolved);
    return l.resolver;
}

std::optional<std::uint32_t> systemLookup(const std::string &name, bool numericOnly)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<std::uint32_t> address;
    if (found->ai_family == AF_INET && found->ai_addr)
        address = ntohl(reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

// getaddrinfo can take as long as the name servers take, so it runs on a thread that
// nobody joins: ending a run or the program never waits for it, and its late answer
// finds its lookup cancelled.
void lookUpOnThread(int lookup, const QByteArray &name, bool numericOnly)
{
    Resolver *r = resolver();
    if (!r) {
        answerLater(lookup, std::nullopt, 0);
        return;
    }
    try {
        std::thread([r, lookup, name = name.toStdString(), numericOnly] {
            const auto address = systemLookup(name, numericOnly);
            {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->answers.emplace_back(lookup, address);
            }
            const char wake = 1;
            // A full pipe already wakes the GUI thread.
            [[maybe_unused]] const ssize_t written = ::write(r->wakeWrite, &wake, 1);
        }).detach();
    } catch (const std::system_error &) {
        answerLater(lookup, std::nullopt, 0);
    }
}

Sockets::ConnectResult connectResultOf(int error)
{
    if (error == 0)
        return Sockets::ConnectResult::Connected;
    return error == ECONNREFUSED ? Sockets::ConnectResult::Refused : Sockets::ConnectResult::Failed;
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

int lookupHost(const QByteArray &name, LookupDone done)
{
    Layer &l = layer();
    while (l.lookups.count(l.nextLookup) || l.nextLookup == 0)
        l.nextLookup = l.nextLookup == INT_MAX ? 1 : l.nextLookup + 1;
    const int lookup = l.nextLookup;
    l.nextLookup = l.nextLookup == INT_MAX ? 1 : l.nextLookup + 1;
    l.lookups[lookup] = std::move(done);

    in_addr numeric{};
    const auto it = l.hosts.find(name.toLower());
    if (name.isEmpty() || name.contains('\0'))
        answerLater(lookup, std::nullopt, 0);
    else if (it != l.hosts.end())
        answerLater(lookup, it->second.address, it->second.delayMs);
    else if (inet_pton(AF_INET, name.constData(), &numeric) == 1)
        lookUpOnThread(lookup, name, true);
    else if (l.strict)
        answerLater(lookup, std::nullopt, 0);
    else
        lookUpOnThread(lookup, name, false);
    return lookup;
}

void cancelLookup(int lookup)
{
    layer().lookups.erase(lookup);
}

int pendingLookupCount()
{
    return int(layer().lookups.size());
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

ConnectResult startConnect(int socket, std::uint32_t address, std::uint16_t port, ConnectDone done)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || !done || !setNonBlocking(entry->fd, true))
        return ConnectResult::Failed;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    if (::connect(entry->fd, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0)
        return ConnectResult::Connected;
    // An interrupted connect goes on in the background, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR)
        return connectResultOf(errno);

    retireNotifier(*entry);
    entry->connectDone = std::move(done);
    watch(socket, *entry, QSocketNotifier::Write, [](Entry &current) {
        int soError = 0;
        socklen_t length = sizeof soError;
        if (getsockopt(current.fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0)
            soError = errno;
        // Told once: the notifier goes before the caller hears, who may close the socket.
        const ConnectDone deliver = std::move(current.connectDone);
        retireNotifier(current);
        deliver(connectResultOf(soError));
    });
    return ConnectResult::Pending;
}

bool attachNotifier(int socket, Sink sink)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || !sink || layer().attachFailure || !setNonBlocking(entry->fd, true))
        return false;
    retireNotifier(*entry);
    entry->connectDone = nullptr;
    entry->sink = std::move(sink);
    watch(socket, *entry, QSocketNotifier::Read, [socket](Entry &current) {
        // A copy, because the sink may close the socket and so drop the entry.
        const Sink deliver = current.sink;
        deliver(socket);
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
    retireNotifier(it->second);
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

void setHostAddress(const QByteArray &name, std::optional<std::uint32_t> address, int delayMs)
{
    layer().hosts[name.toLower()] = Sockets::HostEntry{address, delayMs};
}

HostMap setHostTable(HostMap hosts)
{
    return std::exchange(layer().hosts, std::move(hosts));
}

bool setStrictHostTable(bool strict)
{
    return std::exchange(layer().strict, strict);
}

std::uint16_t setDirectPort(std::uint16_t port)
{
    return std::exchange(layer().port, port);
}

std::uint16_t directPort()
{
    return layer().port;
}

int setStartupFailure(int code)
{
    return std::exchange(layer().startupFailure, code);
}

bool setSendFailure(bool fail)
{
    return std::exchange(layer().sendFailure, fail);
}

bool setAttachFailure(bool fail)
{
    return std::exchange(layer().attachFailure, fail);
}

} // namespace Sockets
