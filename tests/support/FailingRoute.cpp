/*
 * Turns a Route into settings on a RunRig, all in the constructor's switch. Direct routes change
 * how rig.net connects or resolves; proxied ones go through viaProxy, which names a proxy in
 * rig.state and maps that name to loopback. The ports come from the members refusing and stalled,
 * so the RouteSetup has to live as long as the run that uses it.
 */
#include "support/FailingRoute.h"

#include "support/RunRig.h"

namespace {

void viaProxy(RunRig &rig, const QString &port)
{
    rig.net.mapToLoopback("proxy.test");
    rig.state.ProxyServer = QStringLiteral("proxy.test");
    rig.state.ProxyPort = port;
}

} // namespace

RouteSetup::RouteSetup(RunRig &rig, Route route, const char *proxyPort, int lookupDelayMs)
{
    switch (route) {
    case Route::Server:
        break;
    case Route::Refused:
        rig.net.setDirectPort(refusing.port());
        break;
    case Route::Unresolvable:
        for (int e = 1; e <= kEngineCount; ++e)
            rig.net.mapUnresolvable(rig.state.EngineHost[e].toLatin1());
        break;
    case Route::ConnectStalls:
        // Created for the two full-queue routes only; elsewhere the pointer stays null, which
        // ready() counts as ready.
        stalled = std::make_unique<FullBacklogListener>();
        rig.net.setDirectPort(stalled->port());
        break;
    case Route::LookupSlow:
        for (int e = 1; e <= kEngineCount; ++e)
            rig.net.mapToLoopback(rig.state.EngineHost[e].toLatin1(), lookupDelayMs);
        break;
    case Route::NotificationsFail:
        rig.net.failAttaches();
        break;
    case Route::ProxyRefused:
        viaProxy(rig, QString::number(refusing.port()));
        break;
    case Route::ProxyQueueFull:
        stalled = std::make_unique<FullBacklogListener>();
        viaProxy(rig, QString::number(stalled->port()));
        break;
    case Route::ProxyPortText:
        viaProxy(rig, QString::fromLatin1(proxyPort));
        break;
    }
}
