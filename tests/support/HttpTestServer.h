#pragma once

#include "support/ServerThreads.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RefusingPort;

// A small HTTP server on 127.0.0.1 (or ::1) and an ephemeral port, for tests. It accepts on a
// thread of its own and serves each connection on another, so slow or silent answers
// never hold the others up. Every wait inside it is bounded: a request that is not complete
// within three seconds is closed unanswered, connections give up after a few seconds more,
// and the server stops by itself after two minutes or when destroyed.
class HttpTestServer
{
public:
    enum class Fault {
        None,               // answer at once, then close
        SmallChunks,        // answer in many small pieces
        Delay,              // wait delayMs, then answer
        NeverAnswer,        // read the request, then keep silent until the client goes
        CloseWithoutData,   // read the request, close without a byte
        CloseMidAnswer,     // send the first half of the answer, then close
        Reset,              // send the first half, then reset the connection
        CloseBeforeReading, // close as soon as accepted (as the fixed reply only)
        Drip,               // chunkSize bytes, then delayMs of silence, again until all is sent
        SplitPause,         // the first splitAt bytes, delayMs of silence, then the rest
        Endless,            // the bytes, then filler until the client goes (at most kEndlessBytes)
    };

    // Where an endless answer stops by itself.
    static constexpr qint64 kEndlessBytes = qint64(128) * 1024 * 1024;

    struct Reply {
        QByteArray bytes;
        Fault fault = Fault::None;
        int delayMs = 0;
        int chunkSize = 64;
        qsizetype splitAt = 0;
    };

    // Runs on a server thread with the request as received; must not touch test state
    // that the test's own thread changes.
    using Handler = std::function<Reply(const QByteArray &request)>;

    // Where the server listens: 127.0.0.1 or ::1, never both.
    enum class Loopback { IPv4, IPv6 };

    // Without a handler every request gets okResponse("<html>ok</html>").
    // port 0 lets the system pick one; when the server cannot listen on the port asked for, the
    // test fails and port() is 0.
    explicit HttpTestServer(Handler handler = {}, Loopback on = Loopback::IPv4, std::uint16_t port = 0);
    // Listens on the address a RefusingPort holds, which then holds nothing: the port never
    // comes free in between for another process to take.
    HttpTestServer(Handler handler, RefusingPort &&held);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    std::uint16_t port() const { return listenPort; }

    // The same reply for every connection; CloseBeforeReading works only here, since
    // a handler sees the request after it has been read.
    void setReply(const Reply &reply);
    void setHandler(Handler handler);
    // Reads requests of connections accepted from now on at most bytes at a time, pauseMs
    // apart, through a small receive buffer: a client's sends soon find no room.
    void setSlowReading(int bytes, int pauseMs);

    // Request bytes in the order the connections were accepted (empty when none came).
    std::vector<QByteArray> requests() const;
    int connectionCount() const;
    // When each request had been read in full, in milliseconds since the server started,
    // in the order the connections were accepted; -1 for one that never completed.
    std::vector<qint64> requestTimesMs() const;
    // Bytes sent on the connection accepted as number index (from 0) once it is served.
    qint64 bytesSent(int index) const;
    // Bytes the clients sent after their requests while the server kept silent (NeverAnswer, the
    // pauses of Drip and SplitPause), over all connections so far: a TLS hello inside a tunnel.
    qint64 bytesHeardAfterRequests() const { return heardAfter.load(); }
    // Waits (without pumping the caller's events) until no connection is being served.
    bool waitUntilIdle(int timeoutMs = 10000);
    // Waits (without pumping) until count connections have been accepted and served.
    bool waitUntilServed(int count, int timeoutMs = 10000);

    // "HTTP/1.0 200 OK", a content type, an empty line and body.
    static QByteArray okResponse(const QByteArray &body);

private:
    void acceptLoop();
    void serve(int fd, int index);
    Reply replyFor(const QByteArray &request);
    bool stopping() const { return threads.stopping(); }

    int listenFd = -1;
    std::uint16_t listenPort = 0;
    std::atomic<int> readBytes{0}; // 0: as much as there is
    std::atomic<int> readPauseMs{0};
    std::atomic<qint64> heardAfter{0};

    mutable std::mutex mutex;
    std::condition_variable idle;
    Handler handler;
    bool fixedReplySet = false;
    Reply fixedReply;
    std::vector<QByteArray> recorded;
    std::vector<qint64> arrivals;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::vector<qint64> sent;
    int active = 0;
    // Last, so that they are stopped before anything they use goes.
    ServerThreads threads;
};

// A port on 127.0.0.1 (or ::1) that refuses every connection for the object's life: a socket
// holds it bound without listening, so neither another test's server nor a connection's own
// source port can take it meanwhile.
class RefusingPort
{
public:
    // port 0 lets the system pick one; when the port cannot be held, the test fails and port() is 0.
    explicit RefusingPort(HttpTestServer::Loopback on = HttpTestServer::Loopback::IPv4, std::uint16_t port = 0);
    ~RefusingPort();
    RefusingPort(RefusingPort &&other) noexcept;
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    RefusingPort &operator=(RefusingPort &&) = delete;

    std::uint16_t port() const { return boundPort; }

private:
    friend class HttpTestServer;
    friend struct PortOnBothLoopbacks;
    RefusingPort(int heldFd, std::uint16_t port)
        : fd(heldFd)
        , boundPort(port)
    {
    }
    // The socket, for a server to listen on; this then holds nothing.
    int release();

    int fd = -1;
    std::uint16_t boundPort = 0;
};

// One port number held on both 127.0.0.1 and ::1. The two families' ports are separate: a port
// taken on one says nothing about the other, where another process's server may listen. Each
// side refuses until it is handed to a server.
struct PortOnBothLoopbacks {
    // Tries ports the system picks until one is free on both; the test fails when none is.
    PortOnBothLoopbacks();

    std::uint16_t port() const { return number; }

    RefusingPort v4;
    RefusingPort v6;

private:
    struct Held {
        int v4Fd = -1;
        int v6Fd = -1;
        std::uint16_t port = 0;
    };
    explicit PortOnBothLoopbacks(Held held);
    static Held find();

    std::uint16_t number;
};

// A listener on 127.0.0.1 that never accepts, its queue filled by connections of its own,
// so that the next connection attempt is never answered. Closes everything when destroyed.
class FullBacklogListener
{
public:
    FullBacklogListener();
    ~FullBacklogListener();
    FullBacklogListener(const FullBacklogListener &) = delete;
    FullBacklogListener &operator=(const FullBacklogListener &) = delete;

    std::uint16_t port() const { return listenPort; }
    // True once one of its own attempts went unanswered: the queue is full.
    bool full() const { return queueFull; }

private:
    int listenFd = -1;
    std::uint16_t listenPort = 0;
    bool queueFull = false;
    std::vector<int> fillers;
};
