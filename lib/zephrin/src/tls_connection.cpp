/*
 * Runs the client side of a TLS session over a socket with OpenSSL. handshake binds the socket and
 * host name once and may be repeated until state_ is Connected, the only state in which read and
 * write work. Failed calls go through recordError, which moves state_ to Error or Closed but
 * leaves it alone when OpenSSL merely wants more socket traffic. OpenSSL's error queue is shared
 * by a thread's connections, so it is emptied before the calls whose result SSL_get_error judges.
 */
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

#include "tls_openssl_errors.hpp"
#include "tls_socket_bio.hpp"
#include "zephrin/tls.hpp"

namespace zephrin {

namespace {

// Lets OpenSSL parse the text. A host name makes that fail and queue an error, which is cleared so
// that it is not taken for a later one; freeing a null address does nothing.
bool isIpLiteral(const std::string& host) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
    ERR_clear_error();
    const bool literal = address != nullptr;
    ASN1_OCTET_STRING_free(address);
    return literal;
}

int clampLength(std::size_t length) {
    return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

}  // namespace

// Takes over ssl, which close() frees.
OpenSSLConnection::OpenSSLConnection(SSL* ssl, bool verifyHostname)
    : ssl_(ssl), verifyHostname_(verifyHostname) {}

OpenSSLConnection::~OpenSSLConnection() {
    close();
}

bool OpenSSLConnection::bind(SocketHandle socket, const std::string& hostName) {
    BIO* bio = detail::newSocketBio(socket);
    if (bio == nullptr) {
        ERR_clear_error();
        return false;
    }
    // Passing one BIO for both directions hands over a single reference, and SSL_free releases it.
    SSL_set_bio(ssl_, bio, bio);
    if (hostName.empty()) {
        return true;
    }
    // Server names are DNS names only: an address is neither sent as SNI nor matched as a name,
    // it must appear among the certificate's IP addresses.
    const bool address = isIpLiteral(hostName);
    if (!address) {
        SSL_set_tlsext_host_name(ssl_, hostName.c_str());
    }
    if (verifyHostname_) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
        if (address) {
            X509_VERIFY_PARAM_set1_ip_asc(param, hostName.c_str());
        } else {
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            SSL_set1_host(ssl_, hostName.c_str());
        }
    }
    return true;
}

// False does not always mean failure: while state_ is Handshaking, the caller waits for the socket
// and calls again. Error is final, as the first check turns away further calls.
bool OpenSSLConnection::handshake(SocketHandle socket, const std::string& hostName) {
    if (state_ != SSLState::Created && state_ != SSLState::Handshaking) {
        return false;
    }
    // Binding once is enough: the socket BIO keeps no state between steps.
    if (!bound_) {
        if (!bind(socket, hostName)) {
            lastError_ = "Failed to set socket for SSL";
            state_ = SSLState::Error;
            return false;
        }
        bound_ = true;
    }
    state_ = SSLState::Handshaking;
    ERR_clear_error();
    const int result = SSL_connect(ssl_);
    if (result == 1) {
        state_ = SSLState::Connected;
        return true;
    }
    recordError(SSL_get_error(ssl_, result));
    return false;
}

// Returns the bytes read, 0 when there is nothing now or the peer closed the session, and -1 on
// failure. After a 0, state_ tells the two apart: Connected means try again, Closed means the end.
std::int32_t OpenSSLConnection::read(char* buffer, std::size_t length) {
    if (state_ != SSLState::Connected) {
        return -1;
    }
    ERR_clear_error();
    const int result = SSL_read(ssl_, buffer, clampLength(length));
    if (result > 0) {
        return result;
    }
    const int code = SSL_get_error(ssl_, result);
    recordError(code);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE ||
        code == SSL_ERROR_ZERO_RETURN) {
        return 0;
    }
    return -1;
}

// 0 means try again once the socket is ready. Unless the SSL's write modes relax it, OpenSSL
// expects that retry to pass the same data. A session closed by the peer gives -1 here, unlike in
// read.
std::int32_t OpenSSLConnection::write(const char* buffer, std::size_t length) {
    if (state_ != SSLState::Connected) {
        return -1;
    }
    ERR_clear_error();
    const int result = SSL_write(ssl_, buffer, clampLength(length));
    if (result > 0) {
        return result;
    }
    const int code = SSL_get_error(ssl_, result);
    recordError(code);
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
        return 0;
    }
    return -1;
}

// Can be called repeatedly, as the destructor does after an explicit close: a null ssl_ ends it
// early. The closing alert is sent only from Connected, because OpenSSL forbids SSL_shutdown after
// a fatal error, and the peer's reply is not awaited.
void OpenSSLConnection::close() {
    if (ssl_ == nullptr) {
        state_ = SSLState::Closed;
        return;
    }
    if (state_ == SSLState::Connected) {
        SSL_shutdown(ssl_);
    }
    ERR_clear_error();
    SSL_free(ssl_);
    ssl_ = nullptr;
    state_ = SSLState::Closed;
}

std::string OpenSSLConnection::sessionSummary() const {
    if (ssl_ == nullptr) {
        return {};
    }
    std::string summary =
        std::string(SSL_get_version(ssl_)) + ", cipher " + SSL_get_cipher_name(ssl_);
    // The certificate is borrowed from the session, so it is not freed here.
    if (const X509* peer = SSL_get0_peer_certificate(ssl_)) {
        char subject[512];
        char issuer[512];
        X509_NAME_oneline(X509_get_subject_name(peer), subject, sizeof subject);
        X509_NAME_oneline(X509_get_issuer_name(peer), issuer, sizeof issuer);
        summary += std::string(", subject ") + subject + ", issuer " + issuer;
    }
    return summary;
}

void OpenSSLConnection::recordFailureReason() {
    // Peeks so that the error stays queued for takeOldestOpenSslError, which recordError calls
    // next; swapping those two calls would lose the reason.
    const char* reason = ERR_reason_error_string(ERR_peek_error());
    failureReason_ = reason != nullptr ? reason : "";
    const long verification = SSL_get_verify_result(ssl_);
    if (verification != X509_V_OK) {
        failureReason_ += std::string(failureReason_.empty() ? "" : ": ") +
                          X509_verify_cert_error_string(verification);
        // True when the chain could not be tied to a trusted issuer; another verification failure,
        // such as an expired certificate, sets it to false.
        issuerUntrusted_ = verification == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
                           verification == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
                           verification == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT ||
                           verification == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN ||
                           verification == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE;
    }
}

void OpenSSLConnection::recordError(int code) {
    switch (code) {
        case SSL_ERROR_NONE:
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            // The session is intact and only waits for the socket, so state_ and lastError_ stay
            // as they are.
            return;
        case SSL_ERROR_SSL:
            recordFailureReason();
            lastError_ = detail::takeOldestOpenSslError();
            state_ = SSLState::Error;
            return;
        case SSL_ERROR_SYSCALL:
            ERR_clear_error();
            lastError_ = "SSL system call error";
            state_ = SSLState::Error;
            return;
        case SSL_ERROR_ZERO_RETURN:
            lastError_ = "SSL connection closed";
            // The peer ended the session in order. ssl_ stays allocated until close().
            state_ = SSLState::Closed;
            return;
        default:
            ERR_clear_error();
            lastError_ = "Unknown SSL error: " + std::to_string(code);
            state_ = SSLState::Error;
            return;
    }
}

}  // namespace zephrin
