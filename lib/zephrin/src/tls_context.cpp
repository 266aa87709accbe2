#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "tls_openssl_errors.hpp"
#include "tls_system_store.hpp"
#include "zephrin/tls.hpp"

namespace zephrin {

namespace {

void initialiseOpenSsl() {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                            OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
}

void warnDefaultPathsOnce(LoggerAdapter& logger) {
    static std::once_flag once;
    std::call_once(once,
                   [&logger] { logger.warn("Failed to load system default certificate paths"); });
}

}  // namespace

OpenSSLContext::OpenSSLContext(std::shared_ptr<LoggerAdapter> logger) {
    setUp();
    if (!loadDefaultTrust()) {
        ERR_clear_error();
        if (logger) warnDefaultPathsOnce(*logger);
    }
    // Beside the default paths (which SSL_CERT_FILE and SSL_CERT_DIR name), the operating
    // system's own trust anchors where it keeps them elsewhere.
    systemStore_ = detail::addSystemTrustAnchors(context_);
}

OpenSSLContext::OpenSSLContext(const std::string& hashedDirectory, const std::string& bundleFile) {
    setUp();
    SSL_CTX_load_verify_dir(context_, hashedDirectory.c_str());
    ERR_clear_error();
    deferredBundle_ = bundleFile;
}

bool OpenSSLContext::loadDefaultTrust() {
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* directory = std::getenv(X509_get_default_cert_dir_env());
    if (file != nullptr || directory != nullptr) {
        return SSL_CTX_set_default_verify_paths(context_) == 1;
    }
    if (SSL_CTX_load_verify_dir(context_, X509_get_default_cert_dir()) != 1) {
        ERR_clear_error();
        return SSL_CTX_set_default_verify_paths(context_) == 1;
    }
    deferredBundle_ = X509_get_default_cert_file();
    return true;
}

bool OpenSSLContext::loadDeferredTrust() {
    std::call_once(deferredOnce_, [this] {
        if (!deferredBundle_.empty()) {
            deferredLoaded_ = SSL_CTX_load_verify_file(context_, deferredBundle_.c_str()) == 1;
            ERR_clear_error();
        }
    });
    return deferredLoaded_;
}

void OpenSSLContext::setUp() {
    initialiseOpenSsl();
    ERR_clear_error();
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr) {
        throw std::runtime_error("Failed to create SSL context: " +
                                 detail::takeOldestOpenSslError());
    }
    // The engine may append to its write buffer between a write's "try again" and the retry.
    SSL_CTX_set_mode(context_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    // A record arrives in one receive instead of two (header, then body). Safe with the engine,
    // which reads until OpenSSL asks for more from the socket, so nothing stays buffered unseen.
    SSL_CTX_set_read_ahead(context_, 1);
    try {
        setCipherList(kDefaultCipherList);
    } catch (...) {
        SSL_CTX_free(context_);
        throw;
    }
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    setVerifyPeer(true);
    setVerifyHostname(true);
}

OpenSSLContext::~OpenSSLContext() {
    if (context_ != nullptr) {
        SSL_CTX_free(context_);
    }
}

std::unique_ptr<SSLConnection> OpenSSLContext::createConnection() {
    if (!isConfigured()) {
        throw std::runtime_error("SSL context not properly configured");
    }
    SSL* ssl = SSL_new(context_);
    if (ssl == nullptr) {
        ERR_clear_error();
        throw std::runtime_error("Failed to create SSL connection");
    }
    return std::make_unique<OpenSSLConnection>(ssl, verifyHostname_);
}

OpenSSLContext& OpenSSLContext::loadCaBundleFile(const std::string& path) {
    caBundleFile_ = path;
    if (SSL_CTX_load_verify_locations(context_, path.c_str(), nullptr) != 1) {
        ERR_clear_error();
        throw std::runtime_error("Failed to load CA bundle file: " + path);
    }
    return *this;
}

OpenSSLContext& OpenSSLContext::setVerifyPeer(bool verify) {
    verifyPeer_ = verify;
    SSL_CTX_set_verify(context_, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    return *this;
}

OpenSSLContext& OpenSSLContext::setVerifyHostname(bool verify) {
    verifyHostname_ = verify;
    return *this;
}

OpenSSLContext& OpenSSLContext::setCipherList(const std::string& ciphers) {
    cipherList_ = ciphers;
    if (SSL_CTX_set_cipher_list(context_, ciphers.c_str()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("Failed to set cipher list: " + ciphers);
    }
    return *this;
}

}  // namespace zephrin
