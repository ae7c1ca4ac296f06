#include "fetch/Fetcher.h"

#include "fetch/FetcherTesting.h"
#include "fetch/HttpStatus.h"
#include "fetch/RequestText.h"
#include "system/CodePage.h"
#include "system/Memory.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {
FetcherTesting::SlotFreedObserver &slotFreedObserver()
{
    static FetcherTesting::SlotFreedObserver observer;
    return observer;
}
} // namespace

FetcherTesting::SlotFreedObserver FetcherTesting::setSlotFreedObserver(SlotFreedObserver observer)
{
    return std::exchange(slotFreedObserver(), std::move(observer));
}

Fetcher::Fetcher(FetchEvents &fetchEvents, RunState &runState)
    : events(fetchEvents)
    , state(runState)
{
}

Fetcher::~Fetcher()
{
    // Late answers of lookups and connects must not find this object gone.
    for (int k = 1; k <= kFetchSlots; ++k)
        releaseConnection(k);
}

void Fetcher::ReleaseSocket(int s)
{
    Sockets::closeSocket(s);
    Sockets::WSACleanup();
}

void Fetcher::SendRequest(int k, const QString &host, const QString &path, std::optional<std::uint16_t> tlsPort)
{
    SendRequest(k, JobTarget{tlsPort.has_value(), host, tlsPort.value_or(0), path});
}

void Fetcher::SendRequest(int k, const JobTarget &target)
{
    FetchSlot &slot = state.Slot[k];
    // A slot handed a new job starts from nothing, in memory an earlier answer left if any.
    releaseConnection(k);
    slot.ReceiveBuffer = state.SpareAnswers.take();
    // Memory kept from earlier answers counts like any other; where it would pass what a run
    // may hold, the answer starts in memory of its own size instead.
    if (heldAnswerBytes() > kMaxRunAnswerBytes)
        Memory::releaseLater(slot.ReceiveBuffer);
    // The time limit runs from here and covers the lookup, the connect and the answer.
    slot.IdleTicks = 0;

    const QString connectTo = hostToLookUp(state.ProxyServer.isEmpty() ? target.host : state.ProxyServer);
    std::uint16_t port = target.port != 0 ? target.port : Sockets::directPort();
    if (!state.ProxyServer.isEmpty()) {
        const auto proxyPort = ProxyPortNumber(state.ProxyPort);
        // Not a port number: the connection fails like any other, before anything is started.
        if (!proxyPort) {
            failSlot(k, JobFailure::ProxyPortInvalid);
            return;
        }
        port = *proxyPort;
    }

    const int started = Sockets::WSAStartup(static_cast<std::uint16_t>(Sockets::MAKEWORD(2, 2)));
    if (started != 0) {
        events.startupFailed(started);
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }

    Connection &c = connections[k];
    c.startedUp = true;
    c.attempt = ++attempts;
    c.port = port;
    if (!target.secure) {
        c.request = RequestText(hostLine(target), target.path, state.ProxyServer);
    } else {
        // Inside TLS the request names its path alone, as to the server itself.
        const QByteArray get = RequestText(hostLine(target), target.path, QString());
        c.secure = true;
        c.tlsHost = CodePage::fromUnicode(target.host);
        c.tunnelling = !state.ProxyServer.isEmpty();
        c.request = c.tunnelling ? ConnectText(target.host, target.port) : get;
        if (c.tunnelling)
            c.requestInTunnel = get;
    }
    const std::uint64_t attempt = c.attempt;
    c.lookup = Sockets::lookupHost(CodePage::fromUnicode(connectTo),
                                   [this, k, attempt](const std::vector<Sockets::Address> &addresses) {
                                       if (connections[k].attempt == attempt && connections[k].lookup != 0)
                                           hostLookedUp(k, addresses);
                                   });
}

void Fetcher::hostLookedUp(int k, const std::vector<Sockets::Address> &addresses)
{
    Connection &c = connections[k];
    c.lookup = 0;
    if (addresses.empty()) {
        failSlot(k, JobFailure::NameNotFound);
        return;
    }
    c.addresses = addresses;
    c.nextAddress = 0;
    connectNext(k);
}

// Connects to the next address of the host. The slot's time limit runs on through all of
// them; only the last one's failure fails the job.
void Fetcher::connectNext(int k)
{
    Connection &c = connections[k];
    FetchSlot &slot = state.Slot[k];
    const Sockets::Address address = c.addresses[c.nextAddress++];
    slot.Socket = Sockets::openTcpSocket(address.family);
    if (slot.Socket == 0) {
        connectEnded(k, Sockets::ConnectResult::Failed);
        return;
    }
    const int socket = slot.Socket;
    const auto result = Sockets::startConnect(socket, address, c.port, [this, k, socket](Sockets::ConnectResult r) {
        if (state.Slot[k].Socket == socket)
            connectEnded(k, r);
    });
    if (result != Sockets::ConnectResult::Pending)
        connectEnded(k, result);
}

void Fetcher::connectEnded(int k, Sockets::ConnectResult result)
{
    FetchSlot &slot = state.Slot[k];
    Connection &c = connections[k];
    if (result != Sockets::ConnectResult::Connected && c.nextAddress < c.addresses.size()) {
        Sockets::closeSocket(slot.Socket);
        slot.Socket = 0;
        connectNext(k);
        return;
    }
    if (result == Sockets::ConnectResult::Refused) {
        failSlot(k, JobFailure::ConnectRefused);
        return;
    }
    if (result != Sockets::ConnectResult::Connected) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    if (c.secure && !c.tunnelling) {
        startSecure(k);
        return;
    }
    if (!Sockets::attachNotifier(slot.Socket, [this, k](int socket) { OnSocketEvent(k, socket); })) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    sendRest(k);
}

// Sends what the socket takes of the rest of the request; what it cannot take yet goes
// when it has room again.
void Fetcher::sendRest(int k)
{
    FetchSlot &slot = state.Slot[k];
    QByteArray &rest = connections[k].request;
    const int sent = Sockets::sendBytes(slot.Socket, rest);
    if (sent == -1 && Sockets::lastError() != Sockets::WSAEWOULDBLOCK) {
        failSlot(k, JobFailure::SendFailed);
        return;
    }
    rest.remove(0, std::max(sent, 0));
    if (rest.isEmpty())
        return;
    const int socket = slot.Socket;
    if (!Sockets::whenWritable(socket, [this, k, socket](int) {
            if (state.Slot[k].Socket == socket)
                sendRest(k);
        }))
        failSlot(k, JobFailure::SendFailed);
}

// The TLS handshake with the engine, on the socket to it or to the proxy's tunnel.
void Fetcher::startSecure(int k)
{
    const int socket = state.Slot[k].Socket;
    const bool started = Sockets::startTls(socket, connections[k].tlsHost, [this, k, socket](bool ok) {
        if (state.Slot[k].Socket == socket)
            secureEnded(k, ok);
    });
    if (!started)
        failSlot(k, JobFailure::ConnectFailed);
}

void Fetcher::secureEnded(int k, bool ok)
{
    FetchSlot &slot = state.Slot[k];
    if (!ok) {
        connections[k].tlsFailure = Sockets::tlsFailure(slot.Socket);
        failSlot(k, JobFailure::TlsFailed);
        return;
    }
    if (!Sockets::attachNotifier(slot.Socket, [this, k](int socket) { OnSocketEvent(k, socket); })) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    sendRest(k);
}

// Reads the proxy's answer to CONNECT once the head of its final answer is complete, as an
// engine's answer is read: interim answers ("100 Continue") before it are passed over, and a
// line may end in LF alone. A 2xx opens the tunnel, and TLS starts in it; any other answer is
// collected to its end as the job's result. True when the tunnel stands and the answer so far
// is spent.
bool Fetcher::tunnelAnswered(int k)
{
    Connection &c = connections[k];
    QByteArray &buffer = state.Slot[k].ReceiveBuffer;
    const qsizetype headStart = HttpStatus::finalHeadStart(buffer);
    if (HttpStatus::bodyStart(buffer, headStart) < 0)
        return false;
    const std::optional<HttpStatus::StatusLine> status = HttpStatus::finalStatus(buffer);
    // An interim head with no status line after it yet: the final answer is still to come.
    if (status && status->code >= 100 && status->code <= 199)
        return false;
    c.tunnelling = false;
    if (!status || status->code < 200 || status->code > 299) {
        c.tunnelRefused = true;
        return false;
    }
    pagesAhead[k].stop();
    buffer.clear();
    c.request = std::exchange(c.requestInTunnel, QByteArray());
    startSecure(k);
    return true;
}

void Fetcher::OnSocketEvent(int k, int socket)
{
    FetchSlot &slot = state.Slot[k];
    // A slot gives its socket back when it is freed, so a socket it does not hold is closed.
    if (socket == 0 || socket != slot.Socket || slot.Job == 0)
        return;

    // Receive straight into the free end of the answer, which grows by doubling: appending
    // chunk by chunk copies and reallocates far too often for a long answer.
    if (!makeRoom(k))
        return;
    QByteArray &buffer = slot.ReceiveBuffer;
    const qsizetype received = buffer.size();
    const qsizetype room = std::min<qsizetype>(Sockets::kMaxReceive, buffer.capacity() - received);
    int n = 0;
    if (room > 0) {
        buffer.resize(received + room);
        // Map the next quarter mebibyte in one go when the receives reach it, not page by page. A
        // longer stretch costs more than it saves: the end of most answers leaves it largely unused.
        // A large answer's pages are mapped ahead on a thread of their own instead.
        constexpr qsizetype kPrefaultStep = qsizetype(1) << 18;
        const qsizetype stretch = (received + room) / kPrefaultStep * kPrefaultStep;
        if (!pagesAhead[k].engaged() && stretch >= received && stretch < buffer.capacity())
            Memory::prefault(buffer.data() + stretch, size_t(std::min(kPrefaultStep, buffer.capacity() - stretch)));
        n = Sockets::receive(slot.Socket, buffer.data() + received, int(room));
        buffer.resize(received + std::max(n, 0));
        if (n > 0)
            pagesAhead[k].filled(buffer.data(), size_t(buffer.size()), size_t(buffer.capacity()));
    } else {
        // The answer fills the limit: one byte more is one too many, only a close completes it.
        char beyond = 0;
        n = Sockets::receive(slot.Socket, &beyond, 1);
    }
    Connection &c = connections[k];
    if (n < 0) {
        if (Sockets::lastError() == Sockets::WSAEWOULDBLOCK)
            return;
        // A TLS error before the answer's first byte says what it was; later it cut the answer.
        const TlsFailure tls = Sockets::tlsFailure(slot.Socket);
        if (tls.kind != TlsFailure::Kind::None && buffer.isEmpty()) {
            c.tlsFailure = tls;
            failSlot(k, JobFailure::TlsFailed);
            return;
        }
        failSlot(k, JobFailure::ConnectionLost);
        return;
    }
    if (n > 0) {
        if (room == 0)
            failSlot(k, JobFailure::AnswerTooLarge);
        else if (c.tunnelling)
            tunnelAnswered(k);
        return;
    }

    // The server has closed: the answer is complete, unless nothing came at all.
    pagesAhead[k].stop();
    if (buffer.isEmpty()) {
        failSlot(k, JobFailure::ClosedWithoutAnswer);
        return;
    }
    if (c.tunnelling || c.tunnelRefused) {
        buffer.squeeze();
        freeSlot(k, Outcome::Refused, JobFailure::TunnelRefused);
        return;
    }
    // The answer is kept for the rest of the run: give back what the doubling left unused.
    buffer.squeeze();
    freeSlot(k, Outcome::Answer, JobFailure::None);
}

// Gives slot k's answer room for the next receive. Its memory doubles, but never past the limit
// of one answer, and not when what the run holds would pass its own limit with it. False when
// the slot failed instead, also when the system has no memory to give.
bool Fetcher::makeRoom(int k)
{
    QByteArray &buffer = state.Slot[k].ReceiveBuffer;
    const qsizetype received = buffer.size();
    if (buffer.capacity() >= std::min(received + Sockets::kMaxReceive, kMaxAnswerBytes))
        return true;
    const qsizetype grown = std::min(std::max(2 * buffer.capacity(), received + Sockets::kMaxReceive), kMaxAnswerBytes);
    if (heldAnswerBytes() - buffer.capacity() + grown > kMaxRunAnswerBytes) {
        failSlot(k, JobFailure::AnswerTooLarge);
        return false;
    }
    pagesAhead[k].stop();
    try {
        buffer.reserve(grown);
    } catch (const std::bad_alloc &) {
        failSlot(k, JobFailure::OutOfMemory);
        return false;
    }
    // The new memory is mapped from the first receive into it on.
    pagesAhead[k].filled(buffer.data(), size_t(received), size_t(buffer.capacity()));
    return true;
}

void Fetcher::failSlot(int k, JobFailure why)
{
    freeSlot(k, Outcome::Failure, why);
}

void Fetcher::dropSlot(int k)
{
    freeSlot(k, Outcome::KeepMarker, JobFailure::None);
}

void Fetcher::dropAllSlots()
{
    for (int k = 1; k <= kFetchSlots; ++k)
        dropSlot(k);
}

void Fetcher::freeSlot(int k, Outcome outcome, JobFailure why)
{
    pagesAhead[k].stop();
    FetchSlot &slot = state.Slot[k];
    const int job = slot.Job;
    if (job != 0 && outcome != Outcome::KeepMarker) {
        if (outcome == Outcome::Answer) {
            state.setJobResult(job, slot.ReceiveBuffer);
            events.answerStored(job);
        } else {
            if (outcome == Outcome::Refused)
                state.refuseJob(job, slot.ReceiveBuffer, why);
            else if (why == JobFailure::TlsFailed)
                state.failJobTls(job, connections[k].tlsFailure);
            else
                state.failJob(job, why);
            events.jobFailed(job, why);
        }
    }
    slot.Job = 0;
    // What a failed or unfinished answer collected is of no use to anyone; its memory may be.
    if (outcome != Outcome::Answer && outcome != Outcome::Refused)
        state.SpareAnswers.keep(slot.ReceiveBuffer);
    releaseConnection(k);
    if (job != 0 && slotFreedObserver())
        slotFreedObserver()(k, job);
}

void Fetcher::releaseConnection(int k)
{
    pagesAhead[k].stop();
    Connection &c = connections[k];
    FetchSlot &slot = state.Slot[k];
    if (c.lookup != 0)
        Sockets::cancelLookup(c.lookup);
    c.lookup = 0;
    c.addresses.clear();
    c.nextAddress = 0;
    c.request.clear();
    c.secure = false;
    c.tunnelling = false;
    c.tunnelRefused = false;
    c.tlsHost.clear();
    c.requestInTunnel.clear();
    c.tlsFailure = TlsFailure{};
    if (c.startedUp) {
        c.startedUp = false;
        ReleaseSocket(slot.Socket);
    } else {
        Sockets::closeSocket(slot.Socket);
    }
    slot.Socket = 0;
}

// The memory the answers take, which is more than their bytes while they grow.
qsizetype Fetcher::heldAnswerBytes() const
{
    qsizetype held = 0;
    for (int j = 1; j < kJobSlots; ++j)
        held += state.JobResult(j).capacity();
    // A free slot's buffer is the result it stored, already counted.
    for (int k = 1; k <= kFetchSlots; ++k) {
        if (state.Slot[k].Job != 0)
            held += state.Slot[k].ReceiveBuffer.capacity();
    }
    return held;
}
