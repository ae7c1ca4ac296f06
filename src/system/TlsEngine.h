#pragma once

#include "config-zelvano.h"
#include "system/TlsSession.h"

#include <QByteArray>
#include <QtPlugin>

#include <memory>

// The work behind TlsSession, done by the TLS module (zelvano-tls.so), the one part of the
// program that links OpenSSL, so that the program starts and idles without libssl and libcrypto.
// TlsModule.h loads it.

// One session of the module; TlsSession hands every call on and says what each does.
class TlsChannel
{
public:
    virtual ~TlsChannel() = default;

    virtual TlsSession::Outcome handshake() = 0;
    virtual bool handshakeDone() const = 0;
    virtual TlsSession::Outcome read(char *buffer, int size, int &count) = 0;
    virtual bool hasPendingPlaintext() const = 0;
    virtual TlsSession::Outcome write(const char *data, int size, int &count) = 0;
    virtual const TlsFailure &failure() const = 0;
};

// What the module gives: sessions on connected sockets, all on one thread (the GUI thread).
class TlsEngine
{
public:
    virtual ~TlsEngine() = default;

    // Never nullptr: a session that cannot be set up fails its handshake and says why.
    virtual std::unique_ptr<TlsChannel> open(int fd, const QByteArray &host) = 0;
    // Drops the shared context, so the next session reads SSL_CERT_FILE and SSL_CERT_DIR anew.
    virtual void reloadTrustStore() = 0;
};

Q_DECLARE_INTERFACE(TlsEngine, ZLV_TLS_ENGINE_IID)
