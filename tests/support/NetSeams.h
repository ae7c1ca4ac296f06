#pragma once

#include <QByteArray>

#include <cstdint>

struct RunState;

// Points host names at 127.0.0.1 and direct connections at a test server's port for the
// life of a test, and restores the sockets layer's defaults afterwards (the host table
// stays strict: names it does not hold never reach a real resolver).
class NetSeams
{
public:
    explicit NetSeams(std::uint16_t directPort);
    ~NetSeams();
    NetSeams(const NetSeams &) = delete;
    NetSeams &operator=(const NetSeams &) = delete;

    void mapToLoopback(const QByteArray &name);
    void mapUnresolvable(const QByteArray &name);
    // Every engine's search host to 127.0.0.1.
    void mapEngineHosts(const RunState &state);
};

// Open file descriptors of this process.
int openFdCount();
// Open socket descriptors of this process, the test server's own included; unlike
// openFdCount it ignores the pipes and files a sockets layer may keep for its lifetime.
int openSocketFdCount();
