#include "fetch/Fetcher.h"

#include "fetch/RequestText.h"
#include "platform/CodePage.h"
#include "platform/Memory.h"
#include "platform/MsgBox.h"
#include "platform/Sockets.h"
#include "run/RunState.h"
#include "run/RunView.h"
#include "run/TimeLimit.h"

#include <algorithm>

std::int16_t MAKEWORD(std::uint8_t bLow, std::uint8_t bHigh)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bHigh * 256 + bLow));
}

Fetcher::Fetcher(RunView &runView, RunState &runState)
    : view(runView)
    , state(runState)
{
}

int Fetcher::ConnectHost(const QString &host)
{
    std::uint16_t port = Sockets::directPort();
    if (!state.ProxyServer.isEmpty()) {
        const auto proxyPort = ProxyPortNumber(state.ProxyPort);
        // Not a port number: the connection fails like any other, before anything is started.
        if (!proxyPort)
            return 0;
        port = *proxyPort;
    }

    const int started = Sockets::WSAStartup(static_cast<std::uint16_t>(MAKEWORD(2, 2)));
    if (started != 0) {
        if (started == Sockets::WSASYSNOTREADY)
            MsgBox::show(view.dialogParent(), FetchText::SysNotReady);
        else if (started == Sockets::WSAVERNOTSUPPORTED)
            MsgBox::show(view.dialogParent(), FetchText::VerNotSupported);
        else if (started == Sockets::WSAEINPROGRESS)
            MsgBox::show(view.dialogParent(), FetchText::InProgress);
        else if (started == Sockets::WSAEPROCLIM)
            MsgBox::show(view.dialogParent(), FetchText::ProcLim);
        MsgBox::show(view.dialogParent(), FetchText::NetworkError);
        view.CloseMainWindow();
        return 0;
    }

    const auto address = Sockets::resolveHost(CodePage::fromUnicode(host));
    if (!address) {
        ReleaseSocket(0);
        return 0;
    }
    const int s = Sockets::openTcpSocket();
    if (s == 0) {
        ReleaseSocket(0);
        return 0;
    }
    if (!Sockets::connectSocket(s, *address, port, TimeLimitMilliseconds(state.SockTimeOut))) {
        ReleaseSocket(s);
        return 0;
    }
    return s;
}

void Fetcher::ReleaseSocket(int s)
{
    Sockets::closeSocket(s);
    Sockets::WSACleanup();
}

void Fetcher::SendRequest(int k, const QString &host, const QString &path)
{
    FetchSlot &slot = state.Slot[k];
    const QString connectTo = state.ProxyServer.isEmpty() ? host : state.ProxyServer;

    slot.Socket = ConnectHost(connectTo);
    if (slot.Socket == 0) {
        if (slot.Job != 0)
            state.failJob(slot.Job, !state.ProxyServer.isEmpty() && !ProxyPortNumber(state.ProxyPort)
                                        ? JobFailure::ProxyPortInvalid
                                        : JobFailure::ConnectFailed);
        paint();
        slot.Job = 0;
        return;
    }

    if (!Sockets::attachNotifier(slot.Socket, [this, k](int socket) { OnSocketEvent(k, socket); })) {
        failSlot(k);
        return;
    }

    const int sent = Sockets::sendBytes(slot.Socket, RequestText(host, path, state.ProxyServer));
    slot.IdleTicks = 0;
    if (sent == -1)
        failSlot(k);
}

void Fetcher::OnSocketEvent(int k, int socket)
{
    FetchSlot &slot = state.Slot[k];
    if (socket == 0)
        return;
    if (socket != slot.Socket || slot.Job == 0) {
        // Nobody waits for this socket any more; closing it ends its notifications.
        if (Sockets::isOpen(socket))
            ReleaseSocket(socket);
        if (socket == slot.Socket)
            slot.Socket = 0;
        return;
    }

    // Receive straight into the free end of the answer, which grows by doubling: appending
    // chunk by chunk copies and reallocates far too often for a long answer.
    QByteArray &buffer = slot.ReceiveBuffer;
    const qsizetype received = buffer.size();
    if (buffer.capacity() - received < Sockets::kMaxReceive)
        buffer.reserve(std::max<qsizetype>(2 * buffer.capacity(), received + Sockets::kMaxReceive));
    buffer.resize(received + Sockets::kMaxReceive);
    // Map the next mebibyte in one go when the receives reach it, not page by page.
    constexpr qsizetype kPrefaultStep = qsizetype(1) << 20;
    const qsizetype stretch = (received + Sockets::kMaxReceive) / kPrefaultStep * kPrefaultStep;
    if (stretch >= received && stretch < buffer.capacity())
        Memory::prefault(buffer.data() + stretch, size_t(std::min(kPrefaultStep, buffer.capacity() - stretch)));
    const int n = Sockets::receive(slot.Socket, buffer.data() + received, Sockets::kMaxReceive);
    buffer.resize(received + std::max(n, 0));
    if (n < 0) {
        if (Sockets::lastError() == Sockets::WSAEWOULDBLOCK)
            return;
        failSlot(k);
        return;
    }
    if (n > 0) {
        if (buffer.size() > kMaxAnswerBytes) {
            buffer.clear();
            failSlot(k);
        }
        return;
    }

    // The server has closed: the answer is complete, unless nothing came at all.
    if (slot.ReceiveBuffer.isEmpty()) {
        failSlot(k);
        return;
    }
    // The answer is kept for the rest of the run: give back what the doubling left unused.
    slot.ReceiveBuffer.squeeze();
    state.setJobResult(slot.Job, slot.ReceiveBuffer);
    paint();
    slot.Job = 0;
    ReleaseSocket(slot.Socket);
    slot.Socket = 0;
}

void Fetcher::failSlot(int k)
{
    FetchSlot &slot = state.Slot[k];
    if (slot.Job != 0)
        state.failJob(slot.Job, JobFailure::ConnectionLost);
    paint();
    slot.Job = 0;
    ReleaseSocket(slot.Socket);
    slot.Socket = 0;
}

void Fetcher::paint()
{
    if (!view.windowClosed())
        view.PaintGrid();
}
