#pragma once

#include "support/SeamGuards.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

struct RunState;

// Points host names at 127.0.0.1 and direct connections at a test server's port for the
// life of a test, and restores the sockets layer's switches afterwards (the host table
// stays strict: names it does not hold never reach a real resolver).
class NetSeams
{
public:
    explicit NetSeams(std::uint16_t directPort);

    // The answer comes delayMs after the lookup starts, from the event loop; with a negative
    // delay it never comes.
    void mapToLoopback(const QByteArray &name, int delayMs = 0);
    void mapUnresolvable(const QByteArray &name);
    // To these addresses, in this order, IPv6 ones too.
    void mapTo(const QByteArray &name, std::vector<Sockets::Address> addresses);
    // Every engine's search host to 127.0.0.1.
    void mapEngineHosts(const RunState &state);

    void setDirectPort(std::uint16_t port);
    // Every start-up of the sockets layer fails with code.
    void failStartups(int code);
    // Every send fails as if the peer had gone.
    void failSends();
    // Every connected socket fails to get its notifications attached.
    void failAttaches();

private:
    // Each switch is set by a guard of its own; a later setting replaces the guard, which
    // puts back the value from before the test first.
    StrictHostTable strict{true};
    HostTable hosts;
    std::optional<DirectPort> port;
    std::optional<StartupFailure> startups;
    std::optional<SendFailure> sends;
    std::optional<AttachFailure> attaches;
};

// Open file descriptors of this process.
int openFdCount();
// Open socket descriptors of this process, the test server's own included; unlike
// openFdCount it ignores the pipes and files a sockets layer may keep for its lifetime.
int openSocketFdCount();
