#pragma once

#include <cstdint>
#include <string>

namespace zephrin {

/// An HTTP proxy: https:// requests go through a CONNECT tunnel, http:// requests are sent to it
/// in absolute form.
struct HttpProxy {
    std::string host;
    std::int32_t port = 80;
    /// The Proxy-Authorization value ("Basic ..."), or empty. It carries a password: the library
    /// sends it to the proxy and nowhere else, and never logs or traces it.
    std::string authorization;

    bool operator==(const HttpProxy&) const = default;
};

}  // namespace zephrin
