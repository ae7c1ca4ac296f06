#pragma once

#include "support/HttpTestServer.h"

#include <memory>

struct RunRig;

// How the connections of a run's jobs go, when not straight to the rig's server.
enum class Route {
    Server,            // straight to the test server
    Refused,           // to a port that refuses every connection
    Unresolvable,      // no engine's search host resolves
    ConnectStalls,     // to a listener whose queue is full: the handshake is never answered
    LookupSlow,        // the engines' search hosts answer their lookups late, or never
    NotificationsFail, // connected, but the socket's notifications cannot be attached
    ProxyRefused,      // through a proxy on a port that refuses every connection
    ProxyQueueFull,    // through a proxy whose listener's queue is full
    ProxyPortText,     // through a proxy whose port is a given text
};

// Sets one route up on the rig, and holds the ports and listeners it needs for its life.
class RouteSetup
{
public:
    // proxyPort for Route::ProxyPortText; lookupDelayMs for Route::LookupSlow, negative for
    // an answer that never comes.
    RouteSetup(RunRig &rig, Route route, const char *proxyPort = "", int lookupDelayMs = 0);
    RouteSetup(const RouteSetup &) = delete;
    RouteSetup &operator=(const RouteSetup &) = delete;

    // False when a listener's queue would not fill: the route is not what it says.
    bool ready() const { return !stalled || stalled->full(); }

private:
    RefusingPort refusing;
    std::unique_ptr<FullBacklogListener> stalled;
};
