#pragma once

typedef struct ssl_ctx_st SSL_CTX;

namespace zephrin::detail {

/// Adds the operating system's trust anchors to the context's store, where OpenSSL's default
/// verify paths are not already the system's own (tls_system_store_windows.cpp reads the
/// "ROOT" certificate store; on POSIX systems the default paths are the system store and
/// nothing is added). Answers whether an operating-system store was read.
bool addSystemTrustAnchors(SSL_CTX* context);

}  // namespace zephrin::detail
