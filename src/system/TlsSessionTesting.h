#pragma once

// What the TLS layer holds, for tests to see that everything was given back, and a way to
// have it read the trust store again.
namespace TlsSessionTesting {

// Sessions made and not yet destroyed.
int liveSessionCount();
// Drops the shared context, so the next session reads SSL_CERT_FILE and SSL_CERT_DIR anew:
// OpenSSL reads the trust file once, when the context is made. Sessions alive keep theirs.
void reloadTrustStore();

} // namespace TlsSessionTesting
