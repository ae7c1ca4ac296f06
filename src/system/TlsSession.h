#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

class TlsChannel;

// Why a TLS session failed, in the terms a user can act on; the words are the cell's.
struct TlsFailure {
    enum class Kind : std::uint8_t {
        None,
        SelfSigned,       // the server's certificate, or one in its chain, signed itself
        UnknownAuthority, // no certificate authority of the trust store signed the chain
        WrongHost,        // the certificate names other hosts; detail is the host asked for
        Expired,
        NotYetValid,
        Unverified,      // any other failed check of the chain; detail is the library's reason
        HandshakeFailed, // the handshake failed for another reason; detail is the library's reason
        ConnectionLost,  // the peer reset the connection, or closed it before the handshake was done
        StreamBroken,    // a TLS error after the handshake; detail is the library's reason
        Unavailable,     // the TLS module could not be loaded; detail is why, in UTF-8 (TlsModule.h)
    };
    Kind kind = Kind::None;
    QByteArray detail;
};

// One client TLS session on a TCP socket that is already connected and non-blocking. Nothing
// here waits: each step does what the socket allows now and says what it waits for, and the
// caller calls again when its notifier says the socket is ready (never in a loop of its own).
// The chain is always verified against the system's trust store (OpenSSL's default paths,
// so SSL_CERT_FILE and SSL_CERT_DIR count), the host is checked against the certificate's
// subjectAltName entries (never its subject) and sent as SNI unless it is an address, and
// nothing older than TLS 1.2 is spoken.
// The session never closes the socket; the caller does, after the session is gone.
// OpenSSL is driven by the TLS module (TlsEngine.h), which the first handshake loads if no one
// has yet: Sockets has it loaded on a thread of its own first, so the GUI thread never waits
// for it. Without the module every handshake fails with Kind::Unavailable.
class TlsSession
{
public:
    enum class Outcome {
        Done,      // the step is complete (for read and write: count bytes moved, 0 only when size was)
        WantRead,  // call again once the socket is readable
        WantWrite, // call again once the socket is writable
        Ended,     // read only: the answer has ended, with or without close_notify
        Failed,    // see failure(); the session is of no further use
    };

    // host is the name (or the IPv4 or IPv6 address, brackets allowed) the certificate must name.
    TlsSession(int fd, const QByteArray &host);
    ~TlsSession();
    TlsSession(const TlsSession &) = delete;
    TlsSession &operator=(const TlsSession &) = delete;

    Outcome handshake();
    bool handshakeDone() const;
    // Up to size plaintext bytes into buffer; count gets how many.
    Outcome read(char *buffer, int size, int &count);
    // Decrypted bytes that wait inside the session: read again without waiting for the notifier.
    bool hasPendingPlaintext() const;
    // Some of the size bytes at data; count gets how many went. Call again with the rest.
    Outcome write(const char *data, int size, int &count);

    const TlsFailure &failure() const;

private:
    int socket;
    QByteArray hostName;
    // The module's session, from the first handshake on.
    std::unique_ptr<TlsChannel> channel;
    TlsFailure unavailable;
};
