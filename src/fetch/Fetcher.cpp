#include "fetch/Fetcher.h"

#include "fetch/FetcherTesting.h"
#include "fetch/RequestText.h"
#include "platform/CodePage.h"
#include "platform/Memory.h"

#include <algorithm>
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

void Fetcher::SendRequest(int k, const QString &host, const QString &path)
{
    FetchSlot &slot = state.Slot[k];
    // A slot handed a new job starts from nothing, in memory an earlier answer left if any.
    releaseConnection(k);
    slot.ReceiveBuffer = state.SpareAnswers.take();
    // The time limit runs from here and covers the lookup, the connect and the answer.
    slot.IdleTicks = 0;

    const QString connectTo = state.ProxyServer.isEmpty() ? host : state.ProxyServer;
    std::uint16_t port = Sockets::directPort();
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
    c.request = RequestText(host, path, state.ProxyServer);
    const std::uint64_t attempt = c.attempt;
    c.lookup = Sockets::lookupHost(CodePage::fromUnicode(connectTo),
                                   [this, k, attempt](std::optional<std::uint32_t> address) {
                                       if (connections[k].attempt == attempt && connections[k].lookup != 0)
                                           hostLookedUp(k, address);
                                   });
}

void Fetcher::hostLookedUp(int k, std::optional<std::uint32_t> address)
{
    Connection &c = connections[k];
    FetchSlot &slot = state.Slot[k];
    c.lookup = 0;
    if (!address) {
        failSlot(k, JobFailure::NameNotFound);
        return;
    }
    slot.Socket = Sockets::openTcpSocket();
    if (slot.Socket == 0) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    const int socket = slot.Socket;
    const auto result = Sockets::startConnect(socket, *address, c.port, [this, k, socket](Sockets::ConnectResult r) {
        if (state.Slot[k].Socket == socket)
            connectEnded(k, r);
    });
    if (result != Sockets::ConnectResult::Pending)
        connectEnded(k, result);
}

void Fetcher::connectEnded(int k, Sockets::ConnectResult result)
{
    FetchSlot &slot = state.Slot[k];
    if (result == Sockets::ConnectResult::Refused) {
        failSlot(k, JobFailure::ConnectRefused);
        return;
    }
    if (result != Sockets::ConnectResult::Connected) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    if (!Sockets::attachNotifier(slot.Socket, [this, k](int socket) { OnSocketEvent(k, socket); })) {
        failSlot(k, JobFailure::ConnectFailed);
        return;
    }
    const QByteArray request = std::exchange(connections[k].request, QByteArray());
    if (Sockets::sendBytes(slot.Socket, request) == -1)
        failSlot(k, JobFailure::SendFailed);
}

void Fetcher::OnSocketEvent(int k, int socket)
{
    FetchSlot &slot = state.Slot[k];
    // A slot gives its socket back when it is freed, so a socket it does not hold is closed.
    if (socket == 0 || socket != slot.Socket || slot.Job == 0)
        return;

    // Receive straight into the free end of the answer, which grows by doubling: appending
    // chunk by chunk copies and reallocates far too often for a long answer.
    QByteArray &buffer = slot.ReceiveBuffer;
    const qsizetype received = buffer.size();
    if (buffer.capacity() - received < Sockets::kMaxReceive)
        buffer.reserve(std::max<qsizetype>(2 * buffer.capacity(), received + Sockets::kMaxReceive));
    buffer.resize(received + Sockets::kMaxReceive);
    // Map the next quarter mebibyte in one go when the receives reach it, not page by page. A
    // longer stretch costs more than it saves: the end of most answers leaves it largely unused.
    constexpr qsizetype kPrefaultStep = qsizetype(1) << 18;
    const qsizetype stretch = (received + Sockets::kMaxReceive) / kPrefaultStep * kPrefaultStep;
    if (stretch >= received && stretch < buffer.capacity())
        Memory::prefault(buffer.data() + stretch, size_t(std::min(kPrefaultStep, buffer.capacity() - stretch)));
    const int n = Sockets::receive(slot.Socket, buffer.data() + received, Sockets::kMaxReceive);
    buffer.resize(received + std::max(n, 0));
    if (n < 0) {
        if (Sockets::lastError() == Sockets::WSAEWOULDBLOCK)
            return;
        failSlot(k, JobFailure::ConnectionLost);
        return;
    }
    if (n > 0) {
        if (buffer.size() > kMaxAnswerBytes || heldAnswerBytes() > kMaxRunAnswerBytes)
            failSlot(k, JobFailure::AnswerTooLarge);
        return;
    }

    // The server has closed: the answer is complete, unless nothing came at all.
    if (buffer.isEmpty()) {
        failSlot(k, JobFailure::ClosedWithoutAnswer);
        return;
    }
    // The answer is kept for the rest of the run: give back what the doubling left unused.
    buffer.squeeze();
    freeSlot(k, Outcome::Answer, JobFailure::None);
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
    FetchSlot &slot = state.Slot[k];
    const int job = slot.Job;
    if (job != 0 && outcome != Outcome::KeepMarker) {
        if (outcome == Outcome::Answer) {
            state.setJobResult(job, slot.ReceiveBuffer);
            events.answerStored(job);
        } else {
            state.failJob(job, why);
            events.jobFailed(job, why);
        }
    }
    slot.Job = 0;
    // What a failed or unfinished answer collected is of no use to anyone; its memory may be.
    if (outcome != Outcome::Answer)
        state.SpareAnswers.keep(slot.ReceiveBuffer);
    releaseConnection(k);
    if (job != 0 && slotFreedObserver())
        slotFreedObserver()(k, job);
}

void Fetcher::releaseConnection(int k)
{
    Connection &c = connections[k];
    FetchSlot &slot = state.Slot[k];
    if (c.lookup != 0)
        Sockets::cancelLookup(c.lookup);
    c.lookup = 0;
    c.request.clear();
    if (c.startedUp) {
        c.startedUp = false;
        ReleaseSocket(slot.Socket);
    } else {
        Sockets::closeSocket(slot.Socket);
    }
    slot.Socket = 0;
}

qsizetype Fetcher::heldAnswerBytes() const
{
    qsizetype held = 0;
    for (int j = 1; j < kJobSlots; ++j)
        held += state.JobResult(j).size();
    // A free slot's buffer is the result it stored, already counted.
    for (int k = 1; k <= kFetchSlots; ++k) {
        if (state.Slot[k].Job != 0)
            held += state.Slot[k].ReceiveBuffer.size();
    }
    return held;
}
