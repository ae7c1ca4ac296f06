// The TLS module: the sessions over OpenSSL, handed out through TlsEngine.
#include "system/TlsEngine.h"

#include "system/TlsSocketBio.h"

#include <QObject>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// One context for the process, made at the first session; only the GUI thread uses it.
SSL_CTX *sharedContext = nullptr;

SSL_CTX *context()
{
    if (sharedContext)
        return sharedContext;
    SSL_CTX *made = SSL_CTX_new(TLS_client_method());
    if (!made)
        return nullptr;
    SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
    SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_mode(made, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // With no trust store there is nothing to verify against, and every handshake fails.
    SSL_CTX_set_default_verify_paths(made);
    ERR_clear_error();
    sharedContext = made;
    return made;
}

// "[::1]" as the address it names.
QByteArray bareHost(const QByteArray &host)
{
    if (host.size() > 2 && host.startsWith('[') && host.endsWith(']'))
        return host.mid(1, host.size() - 2);
    return host;
}

bool isAddress(const QByteArray &host)
{
    in6_addr address;
    return inet_pton(AF_INET, host.constData(), &address) == 1 || inet_pton(AF_INET6, host.constData(), &address) == 1;
}

// Addresses are checked against the certificate's IP entries and never sent as SNI. A name
// counts only in the subjectAltName entries, as browsers have it: one that stands in the
// subject's CN alone names no host.
bool namePeer(SSL *ssl, const QByteArray &host)
{
    if (host.isEmpty() || host.contains('\0'))
        return false;
    if (isAddress(host))
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.constData()) == 1;
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char *>(host.constData()))
               == 1
           && SSL_set1_host(ssl, host.constData()) == 1;
}

// The reason of the first error in the queue, which is emptied.
QByteArray libraryReason()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QByteArrayLiteral("unknown error");
    if (const char *reason = ERR_reason_error_string(code))
        return reason;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

TlsFailure verifyFailure(long result, const QByteArray &host)
{
    using Kind = TlsFailure::Kind;
    switch (result) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return {Kind::SelfSigned, {}};
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return {Kind::UnknownAuthority, {}};
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return {Kind::WrongHost, host};
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return {Kind::Expired, {}};
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return {Kind::NotYetValid, {}};
    default:
        return {Kind::Unverified, X509_verify_cert_error_string(result)};
    }
}

// One session over the socket, as TlsSession says.
class OpenSslChannel final : public TlsChannel
{
public:
    OpenSslChannel(int fd, const QByteArray &host);
    ~OpenSslChannel() override;
    OpenSslChannel(const OpenSslChannel &) = delete;
    OpenSslChannel &operator=(const OpenSslChannel &) = delete;

    TlsSession::Outcome handshake() override;
    bool handshakeDone() const override { return connected; }
    TlsSession::Outcome read(char *buffer, int size, int &count) override;
    bool hasPendingPlaintext() const override;
    TlsSession::Outcome write(const char *data, int size, int &count) override;
    const TlsFailure &failure() const override { return why; }

private:
    using Outcome = TlsSession::Outcome;

    Outcome fail(int result);

    SSL *ssl = nullptr;
    QByteArray hostName;
    bool connected = false;
    bool ended = false;
    TlsFailure why;
};

OpenSslChannel::OpenSslChannel(int fd, const QByteArray &host)
    : hostName(bareHost(host))
{
    SSL_CTX *shared = context();
    ssl = shared ? SSL_new(shared) : nullptr;
    BIO *bio = ssl ? newSocketBio(fd) : nullptr;
    if (bio)
        SSL_set_bio(ssl, bio, bio);
    if (!bio || !namePeer(ssl, hostName))
        why = {TlsFailure::Kind::HandshakeFailed, libraryReason()};
}

OpenSslChannel::~OpenSslChannel()
{
    SSL_free(ssl);
}

OpenSslChannel::Outcome OpenSslChannel::handshake()
{
    if (why.kind != TlsFailure::Kind::None)
        return Outcome::Failed;
    if (connected)
        return Outcome::Done;
    ERR_clear_error();
    const int result = SSL_connect(ssl);
    if (result == 1) {
        connected = true;
        return Outcome::Done;
    }
    return fail(result);
}

OpenSslChannel::Outcome OpenSslChannel::read(char *buffer, int size, int &count)
{
    count = 0;
    if (ended)
        return Outcome::Ended;
    if (size <= 0)
        return Outcome::Done;
    if (!connected || why.kind != TlsFailure::Kind::None)
        return Outcome::Failed;
    ERR_clear_error();
    const int result = SSL_read(ssl, buffer, size);
    if (result > 0) {
        count = result;
        return Outcome::Done;
    }
    const Outcome outcome = fail(result);
    ended = outcome == Outcome::Ended;
    return outcome;
}

bool OpenSslChannel::hasPendingPlaintext() const
{
    return connected && !ended && why.kind == TlsFailure::Kind::None && SSL_pending(ssl) > 0;
}

OpenSslChannel::Outcome OpenSslChannel::write(const char *data, int size, int &count)
{
    count = 0;
    if (!connected || ended || why.kind != TlsFailure::Kind::None)
        return Outcome::Failed;
    if (size <= 0)
        return Outcome::Done;
    ERR_clear_error();
    const int result = SSL_write(ssl, data, size);
    if (result > 0) {
        count = result;
        return Outcome::Done;
    }
    return fail(result);
}

OpenSslChannel::Outcome OpenSslChannel::fail(int result)
{
    using Kind = TlsFailure::Kind;
    const int error = SSL_get_error(ssl, result);
    if (error == SSL_ERROR_WANT_READ)
        return Outcome::WantRead;
    if (error == SSL_ERROR_WANT_WRITE)
        return Outcome::WantWrite;

    // Many servers close without close_notify once the answer is out; over HTTP/1.0 the close
    // is the end of the answer either way, as it is without TLS.
    const bool endOfStream = error == SSL_ERROR_ZERO_RETURN
                             || (error == SSL_ERROR_SSL
                                 && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
    if (connected && endOfStream) {
        ERR_clear_error();
        return Outcome::Ended;
    }
    if (endOfStream || error == SSL_ERROR_SYSCALL) {
        ERR_clear_error();
        why = {Kind::ConnectionLost, {}};
    } else if (!connected && SSL_get_verify_result(ssl) != X509_V_OK) {
        ERR_clear_error();
        why = verifyFailure(SSL_get_verify_result(ssl), hostName);
    } else {
        why = {connected ? Kind::StreamBroken : Kind::HandshakeFailed, libraryReason()};
    }
    return Outcome::Failed;
}

} // namespace

// The module's one entry, found by its interface's name. Made on the thread that loads the
// module, which so also pays for OpenSSL's own start.
class OpenSslEngine : public QObject, public TlsEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZLV_TLS_ENGINE_IID)
    Q_INTERFACES(TlsEngine)

public:
    OpenSslEngine() { OPENSSL_init_ssl(0, nullptr); }

    std::unique_ptr<TlsChannel> open(int fd, const QByteArray &host) override
    {
        return std::make_unique<OpenSslChannel>(fd, host);
    }

    void reloadTrustStore() override
    {
        SSL_CTX_free(sharedContext);
        sharedContext = nullptr;
    }
};

#include "TlsEngine.moc"
