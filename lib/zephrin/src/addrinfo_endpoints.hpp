#pragma once

// Both socket backends resolve with getaddrinfo; this turns its answer into endpoints. It is a
// template so that it needs no platform header: each backend instantiates it with its addrinfo.

#include <cstring>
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

}  // namespace zephrin::detail
