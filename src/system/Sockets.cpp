#include "system/Sockets.h"

#include "system/SocketsTesting.h"
#include "system/TlsModule.h"
#include "system/TlsSession.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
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

using Addresses = std::vector<Sockets::Address>;

struct Entry {
    int fd = -1;
    // Tells of the connect, then of data waiting.
    std::unique_ptr<QSocketNotifier> notifier;
    Sockets::Sink sink;
    Sockets::ConnectDone connectDone;
    // Tells once of room for more bytes to send.
    std::unique_ptr<QSocketNotifier> writeNotifier;
    Sockets::Sink writeReady;
    // Once startTls was called: the session every byte goes through, and why it failed.
    std::unique_ptr<TlsSession> tls;
    Sockets::TlsDone tlsDone;
    TlsFailure tlsFailure;
    bool kickPending = false; // a zero-timer will hand the sink the plaintext the session holds
};

// Answers of lookups that ran on threads of their own, waiting for the GUI thread.
// Never destroyed, so a lookup that ends while the program ends still has somewhere
// to write.
struct Resolver {
    std::mutex mutex;
    std::vector<std::pair<int, Addresses>> answers;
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
    int sendBuffer = 0;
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

using NotifierOf = std::unique_ptr<QSocketNotifier> Entry::*;

void retireNotifier(Entry &entry, NotifierOf which = &Entry::notifier)
{
    std::unique_ptr<QSocketNotifier> &notifier = entry.*which;
    if (!notifier)
        return;
    notifier->setEnabled(false);
    layer().retired.push_back(std::move(notifier));
}

// Gives the socket's entry a new notifier of type in which; each activation runs act on the
// entry while that notifier is still the socket's own. An emitting notifier is never deleted
// under itself, even when act closes the socket.
void watch(int socket, Entry &entry, NotifierOf which, QSocketNotifier::Type type, std::function<void(Entry &)> act)
{
    entry.*which = std::make_unique<QSocketNotifier>(entry.fd, type);
    QSocketNotifier *notifier = (entry.*which).get();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [socket, which, notifier, act = std::move(act)] {
        Layer &l = layer();
        purgeRetired();
        Entry *current = find(socket);
        if (!current || (current->*which).get() != notifier)
            return;
        l.emitting.push_back(notifier);
        act(*current);
        l.emitting.pop_back();
    });
}

QObject *context()
{
    Layer &l = layer();
    if (!l.context)
        l.context = new QObject;
    return l.context;
}

// Hands the answer to whoever still waits for the lookup.
void answerLookup(int lookup, const Addresses &addresses)
{
    Layer &l = layer();
    const auto it = l.lookups.find(lookup);
    if (it == l.lookups.end())
        return;
    const Sockets::LookupDone done = std::move(it->second);
    l.lookups.erase(it);
    done(addresses);
}

void answerLater(int lookup, Addresses addresses, int delayMs)
{
    if (delayMs < 0)
        return;
    QTimer::singleShot(delayMs, context(),
                       [lookup, addresses = std::move(addresses)] { answerLookup(lookup, addresses); });
}

void collectResolved()
{
    Resolver &r = *layer().resolver;
    char drain[256];
    while (::read(r.wakeRead, drain, sizeof drain) > 0) {
    }
    std::vector<std::pair<int, Addresses>> answers;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        answers.swap(r.answers);
    }
    for (const auto &[lookup, addresses] : answers)
        answerLookup(lookup, addresses);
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

std::optional<Sockets::Address> addressOf(const sockaddr *address)
{
    Sockets::Address a;
    if (!address)
        return std::nullopt;
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        std::memcpy(a.bytes.data(), &v4->sin_addr, 4);
        return a;
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        a.family = Sockets::Address::Family::IPv6;
        std::memcpy(a.bytes.data(), &v6->sin6_addr, 16);
        a.scope = v6->sin6_scope_id;
        return a;
    }
    return std::nullopt;
}

// The socket address of a and port; its length, 0 when a has no known family.
socklen_t socketAddressOf(const Sockets::Address &a, std::uint16_t port, sockaddr_storage &out)
{
    out = sockaddr_storage{};
    if (a.family == Sockets::Address::Family::IPv6) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&out);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        std::memcpy(&v6->sin6_addr, a.bytes.data(), 16);
        v6->sin6_scope_id = a.scope;
        return sizeof(sockaddr_in6);
    }
    auto *v4 = reinterpret_cast<sockaddr_in *>(&out);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    std::memcpy(&v4->sin_addr, a.bytes.data(), 4);
    return sizeof(sockaddr_in);
}

// Both families, in the resolver's own order (which follows the system's preferences), each
// address once.
Addresses systemLookup(const std::string &name, bool numericOnly)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    Addresses addresses;
    for (const addrinfo *at = found; at; at = at->ai_next) {
        const auto address = addressOf(at->ai_addr);
        if (address && std::find(addresses.begin(), addresses.end(), *address) == addresses.end())
            addresses.push_back(*address);
    }
    freeaddrinfo(found);
    return addresses;
}

// getaddrinfo can take as long as the name servers take, so it runs on a thread that
// nobody joins: ending a run or the program never waits for it, and its late answer
// finds its lookup cancelled.
void lookUpOnThread(int lookup, const QByteArray &name, bool numericOnly)
{
    Resolver *r = resolver();
    if (!r) {
        answerLater(lookup, {}, 0);
        return;
    }
    try {
        std::thread([r, lookup, name = name.toStdString(), numericOnly] {
            Addresses addresses = systemLookup(name, numericOnly);
            {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->answers.emplace_back(lookup, std::move(addresses));
            }
            const char wake = 1;
            // A full pipe already wakes the GUI thread.
            [[maybe_unused]] const ssize_t written = ::write(r->wakeWrite, &wake, 1);
        }).detach();
    } catch (const std::system_error &) {
        answerLater(lookup, {}, 0);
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

Address Address::ipv4(std::uint32_t hostOrder)
{
    Address a;
    const std::uint32_t network = htonl(hostOrder);
    std::memcpy(a.bytes.data(), &network, 4);
    return a;
}

std::optional<Address> Address::fromText(const QByteArray &text)
{
    Address a;
    if (text.contains('\0'))
        return std::nullopt;
    if (inet_pton(AF_INET, text.constData(), a.bytes.data()) == 1)
        return a;
    a.family = Family::IPv6;
    if (inet_pton(AF_INET6, text.constData(), a.bytes.data()) == 1)
        return a;
    return std::nullopt;
}

QByteArray Address::toText() const
{
    char text[INET6_ADDRSTRLEN] = {};
    const int af = family == Family::IPv6 ? AF_INET6 : AF_INET;
    if (!inet_ntop(af, bytes.data(), text, sizeof text))
        return QByteArray();
    return QByteArray(text);
}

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

    const auto it = l.hosts.find(name.toLower());
    if (name.isEmpty() || name.contains('\0'))
        answerLater(lookup, {}, 0);
    else if (it != l.hosts.end())
        answerLater(lookup, it->second.addresses, it->second.delayMs);
    else if (Address::fromText(name))
        lookUpOnThread(lookup, name, true);
    else if (l.strict)
        answerLater(lookup, {}, 0);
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

int openTcpSocket(Address::Family family)
{
    Layer &l = layer();
    // Every socket works without blocking from the start: the connect, the handshake and the
    // reads all wait in the event loop, and no call has to switch the socket over first.
    const int fd = ::socket(family == Address::Family::IPv6 ? AF_INET6 : AF_INET,
                            SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    if (l.sendBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &l.sendBuffer, sizeof l.sendBuffer);
    while (l.sockets.count(l.nextHandle))
        l.nextHandle = l.nextHandle == INT_MAX ? 1 : l.nextHandle + 1;
    const int handle = l.nextHandle;
    l.nextHandle = l.nextHandle == INT_MAX ? 1 : l.nextHandle + 1;
    l.sockets[handle].fd = fd;
    return handle;
}

ConnectResult startConnect(int socket, const Address &address, std::uint16_t port, ConnectDone done)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || !done)
        return ConnectResult::Failed;
    sockaddr_storage target{};
    const socklen_t targetLength = socketAddressOf(address, port, target);
    if (::connect(entry->fd, reinterpret_cast<const sockaddr *>(&target), targetLength) == 0)
        return ConnectResult::Connected;
    // An interrupted connect goes on in the background, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR)
        return connectResultOf(errno);

    retireNotifier(*entry);
    entry->connectDone = std::move(done);
    watch(socket, *entry, &Entry::notifier, QSocketNotifier::Write, [](Entry &current) {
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
    if (!entry || !sink || layer().attachFailure)
        return false;
    retireNotifier(*entry);
    entry->connectDone = nullptr;
    entry->sink = std::move(sink);
    watch(socket, *entry, &Entry::notifier, QSocketNotifier::Read, [socket](Entry &current) {
        // A copy, because the sink may close the socket and so drop the entry.
        const Sink deliver = current.sink;
        deliver(socket);
    });
    return true;
}

namespace {

// One step of the handshake; it goes on from the notifier the session waits for.
void stepTls(int socket)
{
    Entry *entry = find(socket);
    if (!entry || !entry->tls || !entry->tlsDone)
        return;
    const TlsSession::Outcome outcome = entry->tls->handshake();
    if (outcome == TlsSession::Outcome::WantRead || outcome == TlsSession::Outcome::WantWrite) {
        const bool read = outcome == TlsSession::Outcome::WantRead;
        retireNotifier(*entry);
        watch(socket, *entry, &Entry::notifier, read ? QSocketNotifier::Read : QSocketNotifier::Write,
              [socket](Entry &) { stepTls(socket); });
        return;
    }
    retireNotifier(*entry);
    const bool done = outcome == TlsSession::Outcome::Done;
    if (!done)
        entry->tlsFailure = entry->tls->failure();
    // Told once; the caller may close the socket in it.
    const Sockets::TlsDone deliver = std::move(entry->tlsDone);
    deliver(done);
}

// The session holds what the socket's notifier will not tell of: plaintext it has decrypted, or
// (outcomeWaits) the end or the failure it read behind the bytes just handed on, which a server
// that waits for our close_notify never follows with another byte. The sink hears of it from the
// event loop, once.
void kickSink(int socket, Entry &entry, bool outcomeWaits)
{
    if (entry.kickPending || !entry.tls || !(outcomeWaits || entry.tls->hasPendingPlaintext()))
        return;
    entry.kickPending = true;
    QTimer::singleShot(0, context(), [socket] {
        Entry *current = find(socket);
        if (!current)
            return;
        current->kickPending = false;
        if (current->sink) {
            const Sockets::Sink deliver = current->sink;
            deliver(socket);
        }
    });
}

} // namespace

bool startTls(int socket, const QByteArray &host, TlsDone done)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || entry->tls || !done)
        return false;
    retireNotifier(*entry);
    entry->connectDone = nullptr;
    entry->sink = nullptr;
    entry->tls = std::make_unique<TlsSession>(entry->fd, host);
    entry->tlsDone = std::move(done);
    // The first step waits for the TLS module, loaded on a thread of its own, and so for the
    // event loop too: done never runs inside this call. Without the module it fails at once.
    TlsModule::whenLoaded(context(), [socket](const TlsModule::Loaded &) { stepTls(socket); });
    return true;
}

TlsFailure tlsFailure(int socket)
{
    const Entry *entry = find(socket);
    return entry ? entry->tlsFailure : TlsFailure{};
}

bool whenWritable(int socket, Sink ready)
{
    purgeRetired();
    Entry *entry = find(socket);
    if (!entry || !ready)
        return false;
    retireNotifier(*entry, &Entry::writeNotifier);
    entry->writeReady = std::move(ready);
    watch(socket, *entry, &Entry::writeNotifier, QSocketNotifier::Write, [socket](Entry &current) {
        // Told once: the notifier goes before the caller hears, who may ask again or close.
        const Sink deliver = std::move(current.writeReady);
        retireNotifier(current, &Entry::writeNotifier);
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
    if (entry->tls) {
        int count = 0;
        switch (entry->tls->write(bytes.constData(), int(std::min<qsizetype>(bytes.size(), INT_MAX)), count)) {
        case TlsSession::Outcome::Done:
            return count;
        case TlsSession::Outcome::WantRead:
        case TlsSession::Outcome::WantWrite:
            l.error = WSAEWOULDBLOCK;
            return -1;
        case TlsSession::Outcome::Ended:
        case TlsSession::Outcome::Failed:
            break;
        }
        entry->tlsFailure = entry->tls->failure();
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

namespace {

// Plaintext until size bytes or until the session waits for the socket: one record at a
// time would hand a long answer over in pieces of 16 KiB.
int receiveTls(int socket, Entry &entry, char *buffer, int size)
{
    Layer &l = layer();
    int total = 0;
    while (total < size) {
        int count = 0;
        const TlsSession::Outcome outcome = entry.tls->read(buffer + total, size - total, count);
        if (outcome == TlsSession::Outcome::Done) {
            total += count;
            continue;
        }
        if (total > 0) {
            // The end or the failure is told at the next receive.
            kickSink(socket, entry, outcome == TlsSession::Outcome::Ended || outcome == TlsSession::Outcome::Failed);
            return total;
        }
        if (outcome == TlsSession::Outcome::Ended)
            return 0;
        if (outcome == TlsSession::Outcome::Failed) {
            entry.tlsFailure = entry.tls->failure();
            l.error = kConnReset;
            return -1;
        }
        l.error = WSAEWOULDBLOCK;
        return -1;
    }
    kickSink(socket, entry, false);
    return total;
}

} // namespace

int receive(int socket, char *buffer, int size)
{
    Layer &l = layer();
    Entry *entry = find(socket);
    if (!entry) {
        l.error = kNotSocket;
        return -1;
    }
    if (entry->tls)
        return receiveTls(socket, *entry, buffer, size);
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
    retireNotifier(it->second, &Entry::writeNotifier);
    // The session goes before its socket.
    it->second.tls.reset();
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

void setHostAddresses(const QByteArray &name, std::vector<Address> addresses, int delayMs)
{
    layer().hosts[name.toLower()] = Sockets::HostEntry{std::move(addresses), delayMs};
}

void setHostAddress(const QByteArray &name, std::optional<std::uint32_t> address, int delayMs)
{
    setHostAddresses(name, address ? Addresses{Address::ipv4(*address)} : Addresses{}, delayMs);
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

int setSendBufferSize(int bytes)
{
    return std::exchange(layer().sendBuffer, bytes);
}

} // namespace Sockets
