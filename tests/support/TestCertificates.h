#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>

struct evp_pkey_st;
struct x509_st;

// A certificate authority made for the tests when first asked for, and leaf certificates for
// the names a test needs, as PEM files in a temporary folder of their own. The keys are P-256,
// which take a moment to make, not a second.
class TestCertificates
{
public:
    enum class Leaf {
        Valid,            // signed by the authority, valid since yesterday and for a year
        Expired,          // signed by the authority, ran out yesterday
        NotYetValid,      // signed by the authority, valid from tomorrow
        SelfSigned,       // signed by its own key
        UnknownAuthority, // signed by an authority that no trust store holds
        ClientOnly,       // signed by the authority, but for clients to prove who they are
        SubjectNameOnly,  // signed by the authority; the first name stands only in the subject (CN)
    };
    // What a server needs: its certificate and its private key, each a PEM file.
    struct Identity {
        QString certificateFile;
        QString keyFile;
    };

    // The one authority of a test program.
    static TestCertificates &shared();
    ~TestCertificates();

    // The authority's certificate: what SSL_CERT_FILE (or curl's --cacert) names.
    QString authorityFile() const { return authorityPath; }
    // An empty folder, for SSL_CERT_DIR, so that the system's authorities stay out.
    QString emptyFolder() const { return folder.filePath(QStringLiteral("empty")); }
    // A folder with the authority under its hashed name, as SSL_CERT_DIR wants it.
    QString authorityFolder() const { return folder.filePath(QStringLiteral("hashed")); }
    // A leaf certificate for names: host names become DNS entries, addresses (127.0.0.1, ::1)
    // IP entries, and the first name is the subject's CN as well. SubjectNameOnly leaves the
    // first name out of the entries, and a certificate without further names without any.
    // Made once for each set of names and kind; empty paths when it could not be.
    Identity leaf(const QByteArrayList &names, Leaf kind = Leaf::Valid);

private:
    TestCertificates();

    struct KeyFree {
        void operator()(evp_pkey_st *key) const;
    };
    struct CertificateFree {
        void operator()(x509_st *certificate) const;
    };
    using Key = std::unique_ptr<evp_pkey_st, KeyFree>;
    using Certificate = std::unique_ptr<x509_st, CertificateFree>;

    QTemporaryDir folder;
    QString authorityPath;
    Key authorityKey;
    Certificate authority;
    Key strangerKey;
    Certificate stranger;
    std::map<QByteArray, Identity> made;
    long serial = 1;
};

// Makes the test authority the only one OpenSSL trusts for the guard's life: SSL_CERT_FILE is
// its file and SSL_CERT_DIR an empty folder, or, from a folder, SSL_CERT_DIR holds it and
// SSL_CERT_FILE names no file. The TLS layer reads them anew when the guard is made and again
// when it goes, after the environment is put back as it was.
class TrustTestAuthority
{
public:
    enum class From { File, Folder };
    explicit TrustTestAuthority(From from = From::File);
    ~TrustTestAuthority();
    TrustTestAuthority(const TrustTestAuthority &) = delete;
    TrustTestAuthority &operator=(const TrustTestAuthority &) = delete;

private:
    struct Saved {
        bool set;
        QByteArray value;
    };
    Saved file;
    Saved dir;
};
