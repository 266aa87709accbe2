#pragma once

// Both socket backends resolve with getaddrinfo and name addresses with getnameinfo; this turns
// their answers into endpoints and text. Templates, so that this needs no platform header: each
// backend instantiates them with its own types, and getnameinfo is found through them.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "socket_operations.hpp"

namespace zephrin::detail {

template <typename AddressInfo>
std::vector<Endpoint> endpointsFrom(const AddressInfo* list) {
    std::vector<Endpoint> endpoints;
    for (const AddressInfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        Endpoint endpoint;
        if (entry->ai_addrlen > endpoint.address.size()) {
            continue;
        }
        endpoint.family = entry->ai_family;
        endpoint.type = entry->ai_socktype;
        endpoint.protocol = entry->ai_protocol;
        std::memcpy(endpoint.address.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.length = entry->ai_addrlen;
        endpoints.push_back(endpoint);
    }
    return endpoints;
}

/// The endpoint's address as numeric text (getnameinfo with `numericHostFlag`, NI_NUMERICHOST),
/// or nothing when it cannot be written.
template <typename SocketAddress, typename SocketLength>
std::optional<std::string> numericAddressOf(const Endpoint& endpoint, int numericHostFlag) {
    char text[1025] = {};  // NI_MAXHOST on both platforms
    if (getnameinfo(reinterpret_cast<const SocketAddress*>(endpoint.address.data()),
                    static_cast<SocketLength>(endpoint.length), text, sizeof text, nullptr, 0,
                    numericHostFlag) != 0) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace zephrin::detail
