#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>

#include "tls_openssl_errors.hpp"
#include "tls_sigpipe_guard.hpp"
#include "zephrin/tls.hpp"

namespace zephrin {

namespace {

bool isIpLiteral(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), address) == 1;
}

int clampLength(std::size_t length) {
    return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

}  // namespace

OpenSSLConnection::OpenSSLConnection(SSL* ssl, bool verifyHostname)
    : ssl_(ssl), verifyHostname_(verifyHostname) {}

OpenSSLConnection::~OpenSSLConnection() {
    close();
}

bool OpenSSLConnection::bind(int socket, const std::string& hostName) {
    if (socket < 0 || SSL_set_fd(ssl_, socket) != 1) {
        ERR_clear_error();
        return false;
    }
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

bool OpenSSLConnection::handshake(int socket, const std::string& hostName) {
    if (state_ != SSLState::Created && state_ != SSLState::Handshaking) {
        return false;
    }
    // Binding once is enough: OpenSSL's socket binding keeps no state between steps.
    if (!bound_) {
        if (!bind(socket, hostName)) {
            lastError_ = "Failed to set socket for SSL";
            state_ = SSLState::Error;
            return false;
        }
        bound_ = true;
    }
    state_ = SSLState::Handshaking;
    detail::SigpipeGuard guard;
    ERR_clear_error();
    const int result = SSL_connect(ssl_);
    if (result == 1) {
        state_ = SSLState::Connected;
        return true;
    }
    recordError(SSL_get_error(ssl_, result));
    return false;
}

std::int32_t OpenSSLConnection::read(char* buffer, std::size_t length) {
    if (state_ != SSLState::Connected) {
        return -1;
    }
    detail::SigpipeGuard guard;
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

std::int32_t OpenSSLConnection::write(const char* buffer, std::size_t length) {
    if (state_ != SSLState::Connected) {
        return -1;
    }
    detail::SigpipeGuard guard;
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

void OpenSSLConnection::close() {
    if (ssl_ == nullptr) {
        state_ = SSLState::Closed;
        return;
    }
    if (state_ == SSLState::Connected) {
        detail::SigpipeGuard guard;
        SSL_shutdown(ssl_);
    }
    ERR_clear_error();
    SSL_free(ssl_);
    ssl_ = nullptr;
    state_ = SSLState::Closed;
}

void OpenSSLConnection::recordError(int code) {
    switch (code) {
        case SSL_ERROR_NONE:
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            return;
        case SSL_ERROR_SSL:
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
