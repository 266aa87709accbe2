#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <zephrin/logger.hpp>
#include <zephrin/socket_handle.hpp>

// OpenSSL's handle types, declared here so that users of the library need not include OpenSSL.
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace zephrin {

/// Lifecycle of one TLS channel. Error and Closed are final.
enum class SSLState : int { Created = 0, Handshaking = 1, Connected = 2, Closed = 3, Error = 4 };

/// One TLS channel over one non-blocking socket. The caller drives it at each readiness notice of
/// the socket; "try again" answers mean: wait for the socket to become readable or writable.
/// Not thread-safe: the owner serialises all calls (the engine does so under its connection mutex).
class SSLConnection {
  public:
    virtual ~SSLConnection() = default;

    /// Runs one handshake step over `socket` (a connected non-blocking socket). `hostName` is
    /// sent as the server name and checked against the peer certificate (an IP literal is
    /// checked as an address). Answers true once the handshake has finished; false means "try
    /// again at the next readiness notice" unless `state()` has become Error.
    virtual bool handshake(SocketHandle socket, const std::string& hostName) = 0;
    /// Bytes read; 0 for try-again or the peer's clean close (then `state()` is Closed); negative
    /// for an error (see `lastError()`).
    virtual std::int32_t read(char* buffer, std::size_t length) = 0;
    /// Bytes written; 0 for try-again; negative for an error. After a try-again the same bytes
    /// must be offered again, although they may have moved in memory.
    virtual std::int32_t write(const char* buffer, std::size_t length) = 0;
    /// Sends the close alert once when connected (without waiting for the peer's) and releases
    /// the channel. Does not close the socket.
    virtual void close() = 0;
    virtual SSLState state() const = 0;
    virtual std::string lastError() const = 0;
    virtual bool isHandshaking() const = 0;
    virtual bool isHandshakeInProgress() const = 0;
    /// Why the channel failed, for people: the TLS library's reason without its error codes
    /// and, for a failed verification, what the verifier found.
    virtual std::string failureReason() const { return lastError(); }
    /// Whether the handshake failed because no trusted certificate issued the peer's chain.
    virtual bool issuerUntrusted() const { return false; }
    /// The established session for people: protocol, cipher, and the peer certificate's
    /// subject and issuer.
    virtual std::string sessionSummary() const { return {}; }
};

/// Settings shared by every TLS connection of a client. Setters are meant for set-up, before
/// requests run; afterwards the context is only read and may be shared between threads.
/// Every failure is raised as std::runtime_error.
class SSLContext {
  public:
    virtual ~SSLContext() = default;

    /// Whether certificates are taken from an operating-system certificate store besides
    /// OpenSSL's default verify paths (the "ROOT" store on Windows).
    virtual bool usesSystemCertificateStore() const = 0;
    virtual std::string name() const = 0;
    virtual bool isConfigured() const = 0;
    virtual std::unique_ptr<SSLConnection> createConnection() = 0;
    virtual SSLContext& loadCaBundleFile(const std::string& path) = 0;
    virtual SSLContext& setVerifyPeer(bool verify) = 0;
    virtual SSLContext& setVerifyHostname(bool verify) = 0;
    virtual SSLContext& setCipherList(const std::string& ciphers) = 0;
    /// Loads trust anchors that were deferred at start-up; answers whether a handshake that
    /// found no trusted issuer may succeed when tried again. Safe from any thread.
    virtual bool loadDeferredTrust() { return false; }
};

/// The OpenSSL 3 context: TLS 1.2 or newer, the default cipher list below, peer and host-name
/// verification on, trusting OpenSSL's default verify paths (so SSL_CERT_FILE and SSL_CERT_DIR
/// apply) and, on Windows, the system's "ROOT" certificate store. With neither variable set,
/// the system's hashed certificate directory is searched as chains need it, and its bundle file
/// (which takes longer to parse than a handshake takes) is only loaded when a handshake found
/// no issuer in the directory.
class OpenSSLContext : public SSLContext {
  public:
    static constexpr const char* kDefaultCipherList =
        "HIGH:!aNULL:!eNULL:!EXPORT:!DES:!MD5:!PSK:!RC4";

    /// `logger` gets the one warning a context can give, once per process: that OpenSSL's
    /// default verify paths could not be loaded.
    explicit OpenSSLContext(std::shared_ptr<LoggerAdapter> logger = defaultConsoleLogger());
    /// Trusts the certificates found by subject hash in `hashedDirectory`, and those of
    /// `bundleFile` once loadDeferredTrust() is called.
    OpenSSLContext(const std::string& hashedDirectory, const std::string& bundleFile);
    ~OpenSSLContext() override;
    OpenSSLContext(const OpenSSLContext&) = delete;
    OpenSSLContext& operator=(const OpenSSLContext&) = delete;

    bool usesSystemCertificateStore() const override { return systemStore_; }
    std::string name() const override { return "OPENSSL"; }
    bool isConfigured() const override { return context_ != nullptr; }
    std::unique_ptr<SSLConnection> createConnection() override;
    OpenSSLContext& loadCaBundleFile(const std::string& path) override;
    OpenSSLContext& setVerifyPeer(bool verify) override;
    OpenSSLContext& setVerifyHostname(bool verify) override;
    OpenSSLContext& setCipherList(const std::string& ciphers) override;
    bool loadDeferredTrust() override;

    bool verifyPeer() const { return verifyPeer_; }
    bool verifyHostname() const { return verifyHostname_; }
    const std::string& caBundleFile() const { return caBundleFile_; }
    const std::string& cipherList() const { return cipherList_; }

  private:
    void setUp();
    /// Answers whether the trust locations could be loaded.
    bool loadDefaultTrust();

    SSL_CTX* context_ = nullptr;
    bool systemStore_ = false;
    std::string deferredBundle_;
    std::once_flag deferredOnce_;
    bool deferredLoaded_ = false;
    bool verifyPeer_ = true;
    bool verifyHostname_ = true;
    std::string caBundleFile_;
    std::string cipherList_;
};

class OpenSSLConnection : public SSLConnection {
  public:
    /// Takes ownership of `ssl`.
    OpenSSLConnection(SSL* ssl, bool verifyHostname);
    ~OpenSSLConnection() override;
    OpenSSLConnection(const OpenSSLConnection&) = delete;
    OpenSSLConnection& operator=(const OpenSSLConnection&) = delete;

    bool handshake(SocketHandle socket, const std::string& hostName) override;
    std::int32_t read(char* buffer, std::size_t length) override;
    std::int32_t write(const char* buffer, std::size_t length) override;
    void close() override;
    SSLState state() const override { return state_; }
    std::string lastError() const override { return lastError_; }
    bool isHandshaking() const override { return state_ == SSLState::Handshaking; }
    bool isHandshakeInProgress() const override { return isHandshaking(); }
    std::string failureReason() const override {
        return failureReason_.empty() ? lastError_ : failureReason_;
    }
    bool issuerUntrusted() const override { return issuerUntrusted_; }
    std::string sessionSummary() const override;

  private:
    bool bind(SocketHandle socket, const std::string& hostName);
    void recordError(int code);
    void recordFailureReason();

    SSL* ssl_ = nullptr;
    bool verifyHostname_ = true;
    bool bound_ = false;
    SSLState state_ = SSLState::Created;
    std::string lastError_;
    std::string failureReason_;
    bool issuerUntrusted_ = false;
};

}  // namespace zephrin
