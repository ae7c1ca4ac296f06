#pragma once

#include "support/ServerThreads.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP proxy on 127.0.0.1 that answers CONNECT only, for tests. It reads the CONNECT
// head, answers it as told and, when it opens the tunnel, relays bytes between the client and
// 127.0.0.1 at the port the CONNECT names, whatever host it names. Every wait is bounded (three
// seconds for the head, fifteen for a tunnel), and it stops by itself when destroyed.
class TunnelProxy
{
public:
    enum class Answer {
        Open,                   // "HTTP/1.0 200 Connection established", then the tunnel
        OpenThenClose,          // the 200, then the connection closes before a byte is relayed
        Forbidden,              // "HTTP/1.0 403 Forbidden" with a page of its own
        AuthenticationRequired, // "HTTP/1.0 407 Proxy Authentication Required" with a page
        // "HTTP/1.1 100 Continue", then, once released, "HTTP/1.1 200 Connection established"
        // and the tunnel; both heads end their lines in LF alone.
        ContinueThenOpen,
    };

    explicit TunnelProxy(Answer answer);
    ~TunnelProxy();
    TunnelProxy(const TunnelProxy &) = delete;
    TunnelProxy &operator=(const TunnelProxy &) = delete;

    std::uint16_t port() const { return listenPort; }
    // The heads of the CONNECT requests it received, in order.
    std::vector<QByteArray> heads() const;

    // The page that comes with a refusal.
    static QByteArray refusalPage(Answer answer);

    // Lets the answers that wait after their interim head (ContinueThenOpen) go on, now and
    // from now on.
    void release();

private:
    void acceptLoop();
    void serve(int fd);
    // Waits until release() or the deadline; false when it did not come.
    bool released(std::chrono::steady_clock::time_point deadline);

    Answer answer;
    int listenFd = -1;
    std::uint16_t listenPort = 0;
    mutable std::mutex mutex;
    std::condition_variable releaseWake;
    bool releaseCalled = false;
    std::vector<QByteArray> seen;
    // Last, so that they are stopped before anything they use goes.
    ServerThreads threads;
};
