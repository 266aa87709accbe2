#include "tls_system_store.hpp"

namespace zephrin::detail {

bool addSystemTrustAnchors(SSL_CTX*) {
    return false;
}

}  // namespace zephrin::detail
