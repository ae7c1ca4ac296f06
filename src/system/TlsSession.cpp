#include "system/TlsSession.h"

#include "system/TlsEngine.h"
#include "system/TlsModule.h"
#include "system/TlsSessionTesting.h"

#include <atomic>

namespace {

std::atomic<int> liveSessions{0};

} // namespace

TlsSession::TlsSession(int fd, const QByteArray &host)
    : socket(fd)
    , hostName(host)
{
    ++liveSessions;
}

TlsSession::~TlsSession()
{
    --liveSessions;
}

TlsSession::Outcome TlsSession::handshake()
{
    if (!channel && unavailable.kind == TlsFailure::Kind::None) {
        const TlsModule::Loaded loaded = TlsModule::load();
        if (loaded.engine)
            channel = loaded.engine->open(socket, hostName);
        else
            unavailable = {TlsFailure::Kind::Unavailable, loaded.failure.toUtf8()};
    }
    return channel ? channel->handshake() : Outcome::Failed;
}

bool TlsSession::handshakeDone() const
{
    return channel && channel->handshakeDone();
}

TlsSession::Outcome TlsSession::read(char *buffer, int size, int &count)
{
    if (channel)
        return channel->read(buffer, size, count);
    count = 0;
    return size <= 0 ? Outcome::Done : Outcome::Failed;
}

bool TlsSession::hasPendingPlaintext() const
{
    return channel && channel->hasPendingPlaintext();
}

TlsSession::Outcome TlsSession::write(const char *data, int size, int &count)
{
    count = 0;
    return channel ? channel->write(data, size, count) : Outcome::Failed;
}

const TlsFailure &TlsSession::failure() const
{
    return channel ? channel->failure() : unavailable;
}

namespace TlsSessionTesting {

int liveSessionCount()
{
    return liveSessions.load();
}

void reloadTrustStore()
{
    // Without the module there is no context yet: the first session reads the store anyway.
    if (TlsEngine *engine = TlsModule::loadedEngine())
        engine->reloadTrustStore();
}

} // namespace TlsSessionTesting
