#include "tls_openssl_errors.hpp"

#include <openssl/err.h>

namespace zephrin::detail {

std::string takeOldestOpenSslError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return {};
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace zephrin::detail
