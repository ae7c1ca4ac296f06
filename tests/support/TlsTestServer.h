#pragma once

#include "support/ServerThreads.h"

#include "support/TestCertificates.h"

#include <QByteArray>

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct ssl_ctx_st;

// A small HTTPS server on a loopback address and an ephemeral port, for tests, with the
// certificate it is given. Like HttpTestServer it accepts on a thread of its own and serves each
// connection on another; every wait is bounded (three seconds for a request, fifteen for a
// connection, two minutes for a client to close after an answer sent in one write) and it stops
// by itself after two minutes or when destroyed. It takes plain TCP
// connections, so a proxy's tunnel can end at it too.
class TlsTestServer
{
public:
    enum class Fault {
        None,                // handshake, read the request, answer, close_notify, close
        NoCloseNotify,       // the same, but the connection closes without close_notify
        ResetMidAnswer,      // send the first half of the answer, then reset the connection
        SilentHandshake,     // accept and never answer the handshake, until the client goes
        ResetInHandshake,    // read the client's hello, then reset the connection
        CloseAfterHandshake, // complete the handshake, then close without reading a byte
        OldProtocolOnly,     // speak nothing newer than TLS 1.1
        // The answer and its close_notify leave in one write, so the client reads them together;
        // then the connection stays open until the client closes it.
        CloseNotifyInTheSameWrite,
        // The same with a record that does not decrypt in place of the close_notify.
        BrokenRecordInTheSameWrite,
        PauseMidAnswer, // send the answer up to pauseAt, wait for resume(), then the rest as with None
    };

    struct Reply {
        QByteArray bytes;
        Fault fault = Fault::None;
        qsizetype pauseAt = 0; // PauseMidAnswer: the bytes that go before the pause
    };
    // The faults before the request (SilentHandshake to OldProtocolOnly) work only as the fixed
    // reply, since a handler sees the request after the handshake.
    // Runs on a server thread with the decrypted request; must not touch test state that
    // the test's own thread changes.
    using Handler = std::function<Reply(const QByteArray &request)>;

    enum class Loopback { V4, V6 };

    // Without a handler or a reply every request gets HttpTestServer::okResponse("<html>ok</html>").
    explicit TlsTestServer(const TestCertificates::Identity &identity, Loopback address = Loopback::V4);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer &) = delete;
    TlsTestServer &operator=(const TlsTestServer &) = delete;

    std::uint16_t port() const { return listenPort; }

    void setReply(const Reply &reply);
    void setHandler(Handler handler);
    // Lets the answers that pause (PauseMidAnswer) go on, now and from now on.
    void resume();

    // What each connection brought, in the order they were accepted.
    struct Connection {
        QByteArray request;    // the decrypted request bytes; empty when none came
        QByteArray serverName; // what the client sent as SNI; empty when none
        bool handshake = false;
    };
    std::vector<Connection> connections() const;
    int connectionCount() const;
    // Waits (without pumping the caller's events) until count connections have been
    // accepted and served.
    bool waitUntilServed(int count, int timeoutMs = 10000);

    // 127.0.0.1 or ::1 with port, in an address large enough for both; gives its length.
    static socklen_t loopbackAddress(Loopback family, std::uint16_t port, sockaddr_in6 &address);

private:
    void acceptLoop();
    void serve(int fd, int index);
    Reply replyFor(const QByteArray &request);
    // Waits until resume() or the deadline; false when it did not come.
    bool resumed(std::chrono::steady_clock::time_point deadline);
    bool stopping() const { return threads.stopping(); }

    ssl_ctx_st *context = nullptr;
    int listenFd = -1;
    std::uint16_t listenPort = 0;

    mutable std::mutex mutex;
    std::condition_variable idle;
    std::condition_variable resumeWake;
    bool resumeCalled = false;
    Handler handler;
    bool fixedReplySet = false;
    Reply fixedReply;
    std::vector<Connection> seen;
    int active = 0;
    // Last, so that they are stopped before anything they use goes.
    ServerThreads threads;
};
