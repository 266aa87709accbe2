// windows.h first: wincrypt.h needs its types, and OpenSSL's headers undo the names wincrypt.h
// defines that clash with theirs.
#include <windows.h>
// (kept apart so that include sorting leaves the order alone)
#include <wincrypt.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "tls_system_store.hpp"

namespace zephrin::detail {

bool addSystemTrustAnchors(SSL_CTX* context) {
    HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (store == nullptr) {
        return false;
    }
    X509_STORE* trusted = SSL_CTX_get_cert_store(context);
    const CERT_CONTEXT* certificate = nullptr;
    while ((certificate = ::CertEnumCertificatesInStore(store, certificate)) != nullptr) {
        const unsigned char* encoded = certificate->pbCertEncoded;
        X509* parsed = d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded));
        if (parsed != nullptr) {
            // A certificate already present (from SSL_CERT_FILE, say) is refused harmlessly.
            X509_STORE_add_cert(trusted, parsed);
            X509_free(parsed);
        }
    }
    ERR_clear_error();
    ::CertCloseStore(store, 0);
    return true;
}

}  // namespace zephrin::detail
