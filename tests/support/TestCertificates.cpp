#include "support/TestCertificates.h"

#include "system/TlsSessionTesting.h"

#include <gtest/gtest.h>

#include <QDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

namespace {

// In seconds, the unit X509_gmtime_adj takes: a from of -1 becomes -86400, one day before now.
constexpr long kDay = 24 * 60 * 60;

bool isAddress(const QByteArray &name)
{
    // The 16 bytes of an IPv6 address also have room for the 4 that AF_INET writes, so one buffer
    // serves both attempts.
    in6_addr address;
    return inet_pton(AF_INET, name.constData(), &address) == 1 || inet_pton(AF_INET6, name.constData(), &address) == 1;
}

bool addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    // The context tells OpenSSL where computed values come from: "hash" is taken from the
    // subject's public key, "keyid" from the issuer's own key identifier.
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    const bool added = extension && X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool writePem(const QString &path, X509 *certificate, EVP_PKEY *key)
{
    BIO *out = BIO_new_file(QFile::encodeName(path).constData(), "w");
    // A certificate wins when one is given; otherwise the key is written, unencrypted because no
    // cipher is passed.
    const bool written = out
                         && (certificate
                                 ? PEM_write_bio_X509(out, certificate) == 1
                                 : PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
    BIO_free(out);
    return written;
}

bool authorityExtensions(X509 *certificate, X509 *issuer)
{
    return addExtension(certificate, issuer, NID_basic_constraints, "critical,CA:TRUE")
           && addExtension(certificate, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
}

// Without names the leaf has no subjectAltName at all.
bool leafExtensions(X509 *certificate, X509 *issuer, const QByteArray &names, const QByteArray &usage)
{
    return addExtension(certificate, issuer, NID_basic_constraints, "critical,CA:FALSE")
           && (names.isEmpty() || addExtension(certificate, issuer, NID_subject_alt_name, names))
           && addExtension(certificate, issuer, NID_ext_key_usage, usage);
}

// A certificate for key, signed by issuer's key (by its own when issuer is null), valid from
// the day from to the day to counted from now. Without usage (what a leaf may be used for) it
// is an authority's; names are the leaf's subjectAltName entries, and without them it has none.
X509 *makeCertificate(long serial, EVP_PKEY *key, const QByteArray &cn, X509 *issuer, EVP_PKEY *issuerKey, long from,
                      long to, const QByteArray &names, const QByteArray &usage)
{
    X509 *certificate = X509_new();
    if (!certificate)
        return nullptr;
    X509_NAME *subject = X509_get_subject_name(certificate);
    const bool made = X509_set_version(certificate, 2) == 1
                      && ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial) == 1
                      && X509_gmtime_adj(X509_getm_notBefore(certificate), from * kDay)
                      && X509_gmtime_adj(X509_getm_notAfter(certificate), to * kDay)
                      && X509_set_pubkey(certificate, key) == 1
                      && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                                    reinterpret_cast<const unsigned char *>(cn.data()), -1, -1, 0)
                             == 1
                      && X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject) == 1
                      && addExtension(certificate, issuer, NID_subject_key_identifier, "hash")
                      && addExtension(certificate, issuer ? issuer : certificate, NID_authority_key_identifier, "keyid")
                      && (usage.isEmpty() ? authorityExtensions(certificate, issuer)
                                          : leafExtensions(certificate, issuer, names, usage))
                      && X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()) > 0;
    if (made)
        return certificate;
    ADD_FAILURE() << "a test certificate for " << cn.constData() << " could not be made";
    X509_free(certificate);
    return nullptr;
}

} // namespace

// The header only forward-declares the OpenSSL types, so the deleters have their bodies here,
// where OpenSSL's own headers are included.
void TestCertificates::KeyFree::operator()(evp_pkey_st *key) const
{
    EVP_PKEY_free(key);
}

void TestCertificates::CertificateFree::operator()(x509_st *certificate) const
{
    X509_free(certificate);
}

TestCertificates &TestCertificates::shared()
{
    // Built on the first call and destroyed at program exit together with its temporary folder, so
    // paths handed out hold until then.
    static TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    authorityPath = folder.filePath(QStringLiteral("authority.pem"));
    QDir(folder.path()).mkdir(QStringLiteral("empty"));
    authorityKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    strangerKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!authorityKey || !strangerKey) {
        ADD_FAILURE() << "no keys for the test authorities";
        return;
    }
    // Without names makeCertificate takes its authority branch, and without an issuer it signs
    // with the certificate's own key.
    authority.reset(
        makeCertificate(serial++, authorityKey.get(), "Zelvano Test CA", nullptr, nullptr, -1, 3650, {}, {}));
    stranger.reset(makeCertificate(serial++, strangerKey.get(), "Fremde Test CA", nullptr, nullptr, -1, 3650, {}, {}));
    QDir(folder.path()).mkdir(QStringLiteral("hashed"));
    const unsigned long hash = authority ? X509_NAME_hash_ex(X509_get_subject_name(authority.get()), nullptr, nullptr,
                                                             nullptr)
                                         : 0;
    // OpenSSL looks for an authority in a folder by the hash of its subject name, as eight hex
    // digits and a counter: a hash of 0x1a2b3c gives 001a2b3c.0.
    const QString hashed = authorityFolder() + QStringLiteral("/%1.0").arg(hash, 8, 16, QLatin1Char('0'));
    if (!authority || !writePem(authorityPath, authority.get(), nullptr) || !writePem(hashed, authority.get(), nullptr))
        ADD_FAILURE() << "the test authority could not be written to " << authorityPath.toStdString();
}

TestCertificates::~TestCertificates() = default;

TestCertificates::Identity TestCertificates::leaf(const QByteArrayList &names, Leaf kind)
{
    const QByteArray id = names.join(',') + '#' + QByteArray::number(int(kind));
    const auto known = made.find(id);
    if (known != made.end())
        return known->second;

    QByteArrayList entries;
    for (const QByteArray &name : names.mid(kind == Leaf::SubjectNameOnly ? 1 : 0))
        entries << (isAddress(name) ? "IP:" : "DNS:") + name;
    long from = -1;
    long to = 365;
    if (kind == Leaf::Expired) {
        from = -30;
        to = -1;
    } else if (kind == Leaf::NotYetValid) {
        from = 1;
    }
    X509 *issuer = kind == Leaf::SelfSigned         ? nullptr
                   : kind == Leaf::UnknownAuthority ? stranger.get()
                                                    : authority.get();
    EVP_PKEY *issuerKey = kind == Leaf::SelfSigned         ? nullptr
                          : kind == Leaf::UnknownAuthority ? strangerKey.get()
                                                           : authorityKey.get();
    const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    const Certificate certificate(key ? makeCertificate(serial++, key.get(), names.value(0), issuer, issuerKey, from,
                                                        to, entries.join(','),
                                                        kind == Leaf::ClientOnly ? "clientAuth" : "serverAuth")
                                      : nullptr);
    const QString stem = folder.filePath(QStringLiteral("leaf%1").arg(made.size() + 1));
    Identity identity{stem + QStringLiteral(".pem"), stem + QStringLiteral("-key.pem")};
    if (!certificate || !writePem(identity.certificateFile, certificate.get(), nullptr)
        || !writePem(identity.keyFile, nullptr, key.get())) {
        ADD_FAILURE() << "a leaf certificate for " << id.constData() << " could not be made";
        return {};
    }
    made.emplace(id, identity);
    return identity;
}

TrustTestAuthority::TrustTestAuthority(From from)
    : file{qEnvironmentVariableIsSet("SSL_CERT_FILE"), qgetenv("SSL_CERT_FILE")}
    , dir{qEnvironmentVariableIsSet("SSL_CERT_DIR"), qgetenv("SSL_CERT_DIR")}
{
    TestCertificates &certificates = TestCertificates::shared();
    const bool inFolder = from == From::Folder;
    // Both variables are set in either mode, because OpenSSL falls back to its built-in location
    // for one that is unset, and the system's authorities would come in that way.
    qputenv("SSL_CERT_FILE", QFile::encodeName(inFolder ? certificates.emptyFolder() + QStringLiteral("/none.pem")
                                                        : certificates.authorityFile()));
    qputenv("SSL_CERT_DIR", QFile::encodeName(inFolder ? certificates.authorityFolder() : certificates.emptyFolder()));
    TlsSessionTesting::reloadTrustStore();
}

TrustTestAuthority::~TrustTestAuthority()
{
    // The flag kept beside each value tells a variable that was unset from one that was set but
    // empty.
    for (const auto &[name, saved] : {std::pair{"SSL_CERT_FILE", file}, std::pair{"SSL_CERT_DIR", dir}}) {
        if (saved.set)
            qputenv(name, saved.value);
        else
            qunsetenv(name);
    }
    TlsSessionTesting::reloadTrustStore();
}
