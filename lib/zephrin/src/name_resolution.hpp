#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zephrin::detail {

using EndpointPolicy = std::function<bool(const std::string& host, const std::string& address)>;

/// Resolves `host` and starts a non-blocking connect to the first resolved address that the
/// policy allows and that accepts a connect start. Answers the socket, or -1 when resolution
/// fails or no allowed address could be tried. Throws std::runtime_error "Endpoint policy
/// denied every resolved address for host <host>" when the policy refused every address.
int openSocket(const std::string& host, std::int32_t port, const EndpointPolicy& policy);

}  // namespace zephrin::detail
