#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// The threads of a loopback test server: one that accepts, one per connection, and the pipe
// that wakes the acceptor when the server goes. Stopping sets the flag every wait of the
// server's looks at, wakes the acceptor and joins them all.
struct ServerThreads {
    ServerThreads() = default;
    ServerThreads(const ServerThreads &) = delete;
    ServerThreads &operator=(const ServerThreads &) = delete;
    ~ServerThreads() { stop(); }

    // Opens the wake pipe and starts accept on a thread of its own; false when there is no pipe.
    bool start(std::function<void()> accept);
    // Idempotent; the server calls it first in its destructor, before closing what the threads use.
    void stop();
    bool stopping() const { return stopFlag.load(); }
    // Accepts on listenFd (with accept4's flags) until stopped or until lifetime has passed.
    // admit gets each connection and returns what its worker runs, or nothing to refuse it;
    // a refused connection is closed. Runs on the acceptor.
    using Admit = std::function<std::function<void()>(int fd)>;
    void acceptUntilStopped(int listenFd, int flags, std::chrono::milliseconds lifetime, const Admit &admit);

    std::atomic<bool> stopFlag{false};
    int wakePipe[2] = {-1, -1};
    std::vector<std::thread> workers; // only the acceptor adds to it
    std::thread acceptor;
};
