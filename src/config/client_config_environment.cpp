#include <charconv>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "config/client_config.hpp"

namespace velmora::velm::config {
namespace {

// Unset and empty variables are treated alike, as absent.
std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// An optional "-" and decimal digits only: from_chars accepts exactly that for a signed type,
// and rejects "+", spaces and values beyond 64 bits.
std::int64_t parseTimeoutVariable(const std::string& text) {
    std::int64_t seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end || seconds < ClientConfig::kMinRequestTimeout ||
        seconds > ClientConfig::kMaxRequestTimeout) {
        throw std::invalid_argument("VELMORA_HTTP_TIMEOUT_SECONDS must be between 1 and 300");
    }
    return seconds;
}

bool parseInsecureHttpVariable(const std::string& text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    throw std::invalid_argument("VELMORA_ALLOW_INSECURE_HTTP must be true or false");
}

}  // namespace

ClientConfig ClientConfig::fromEnvironment() {
    std::string serverUrl = environmentValue("VELMORA_SERVER_URL").value_or(defaultServerUrl());
    std::optional<std::string> accessToken = environmentValue("VELMORA_ACCESS_TOKEN");
    const auto timeoutText = environmentValue("VELMORA_HTTP_TIMEOUT_SECONDS");
    const std::int64_t timeout =
        timeoutText ? parseTimeoutVariable(*timeoutText) : kDefaultRequestTimeout;
    const auto insecureText = environmentValue("VELMORA_ALLOW_INSECURE_HTTP");
    const bool allowInsecureHttp = insecureText && parseInsecureHttpVariable(*insecureText);
    return ClientConfig(std::move(serverUrl), std::move(accessToken), timeout, allowInsecureHttp,
                        std::nullopt);
}

}  // namespace velmora::velm::config
