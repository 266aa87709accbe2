#include "infrastructure/http/proxy_environment.hpp"

#include <zephrin/ip_address.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace velmora::velm::infrastructure::http {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::string> firstSet(const EnvironmentLookup& environment,
                                    std::initializer_list<const char*> names,
                                    std::string& variable) {
    for (const char* name : names) {
        if (auto value = environment(name); value && !value->empty()) {
            variable = name;
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> parsePort(const std::string& text) {
    std::int32_t port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || stop != end || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return decoded;
}

/// Splits "host", "host:port", "[v6]" or "[v6]:port"; the port is empty when not given.
bool splitHostPort(const std::string& text, std::string& host, std::string& port) {
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
        port = rest.empty() ? "" : rest.substr(1);
        return true;
    }
    const auto colon = text.rfind(':');
    if (colon != std::string::npos && text.find(':') == colon) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    } else {
        host = text;
        port.clear();
    }
    return true;
}

ProxyChoice parseProxyValue(const std::string& variable, std::string value) {
    const auto invalid = [&variable](const std::string& what) {
        return std::invalid_argument(variable + " " + what);
    };
    if (const auto separator = value.find("://"); separator != std::string::npos) {
        const std::string scheme = lowerCase(value.substr(0, separator));
        if (scheme != "http") {
            throw invalid("names a " + scheme + ":// proxy; velm supports only http:// proxies");
        }
        value = value.substr(separator + 3);
    }
    if (!value.empty() && value.back() == '/') {
        value.pop_back();
    }
    ProxyChoice choice;
    choice.variable = variable;
    if (const auto at = value.rfind('@'); at != std::string::npos) {
        const std::string userInfo = value.substr(0, at);
        value = value.substr(at + 1);
        const auto colon = userInfo.find(':');
        const auto user = percentDecoded(userInfo.substr(0, colon));
        const auto password =
            percentDecoded(colon == std::string::npos ? "" : userInfo.substr(colon + 1));
        if (!user || !password) {
            throw invalid("holds credentials with an invalid percent escape");
        }
        choice.hasCredentials = true;
        choice.user = *user;
        choice.password = *password;
    }
    std::string port;
    if (!splitHostPort(value, choice.host, port) || choice.host.empty() ||
        value.find('/') != std::string::npos) {
        throw invalid("is not a proxy address (host:port or http://host:port)");
    }
    if (!port.empty()) {
        const auto number = parsePort(port);
        if (!number) {
            throw invalid("has an invalid port");
        }
        choice.port = *number;
    }
    return choice;
}

bool inBlock(const std::vector<unsigned char>& address, const std::vector<unsigned char>& block,
             int prefix) {
    if (address.size() != block.size() || prefix < 0 ||
        prefix > static_cast<int>(block.size() * 8)) {
        return false;
    }
    for (int bit = 0; bit < prefix; ++bit) {
        const int mask = 0x80 >> (bit % 8);
        if ((address[bit / 8] & mask) != (block[bit / 8] & mask)) {
            return false;
        }
    }
    return true;
}

bool entryMatches(std::string entry, const std::string& host, std::int32_t port) {
    if (entry == "*") {
        return true;
    }
    const auto hostAddress = zephrin::parseIpAddress(host);
    if (const auto slash = entry.find('/'); slash != std::string::npos) {
        const auto block = zephrin::parseIpAddress(entry.substr(0, slash));
        const auto prefix = parsePort(entry.substr(slash + 1));  // 1 to 128 reads the same
        const bool zeroPrefix = entry.substr(slash + 1) == "0";
        return block && hostAddress && (prefix || zeroPrefix) &&
               inBlock(*hostAddress, *block, zeroPrefix ? 0 : *prefix);
    }
    std::string entryHost;
    std::string entryPort;
    // A bare IPv6 literal has several colons and no port.
    if (zephrin::parseIpAddress(entry)) {
        entryHost = entry;
    } else if (!splitHostPort(entry, entryHost, entryPort)) {
        return false;
    }
    if (!entryPort.empty() && parsePort(entryPort) != port) {
        return false;
    }
    if (const auto entryAddress = zephrin::parseIpAddress(entryHost)) {
        return hostAddress && *hostAddress == *entryAddress;
    }
    if (!entryHost.empty() && entryHost.front() == '.') {
        entryHost.erase(0, 1);
    }
    if (entryHost.empty()) {
        return false;
    }
    return host == entryHost || (host.size() > entryHost.size() && host.ends_with(entryHost) &&
                                 host[host.size() - entryHost.size() - 1] == '.');
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

std::string ProxyChoice::address() const {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
           std::to_string(port);
}

bool bypassesProxy(const std::string& entries, const std::string& host, std::int32_t port) {
    const std::string lowerHost = lowerCase(host);
    std::size_t start = 0;
    while (start <= entries.size()) {
        const auto comma = entries.find(',', start);
        const std::string entry = lowerCase(trimmed(
            entries.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (!entry.empty() && entryMatches(entry, lowerHost, port)) {
            return true;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return false;
}

std::optional<ProxyChoice> chooseProxy(const std::string& scheme, const std::string& host,
                                       std::int32_t port, const EnvironmentLookup& environment) {
    std::string variable;
    const std::optional<std::string> value =
        scheme == "https"
            ? firstSet(environment, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"},
                       variable)
            : firstSet(environment, {"http_proxy", "all_proxy", "ALL_PROXY"}, variable);
    if (!value) {
        return std::nullopt;
    }
    // A bad proxy value fails even for a host that would bypass it: the setting is wrong.
    ProxyChoice choice = parseProxyValue(variable, *value);
    std::string ignored;
    if (const auto bypass = firstSet(environment, {"no_proxy", "NO_PROXY"}, ignored);
        bypass && bypassesProxy(*bypass, host, port)) {
        return std::nullopt;
    }
    return choice;
}

std::string basicAuthorization(const ProxyChoice& choice) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string plain = choice.user + ":" + choice.password;
    std::string encoded = "Basic ";
    for (std::size_t index = 0; index < plain.size(); index += 3) {
        const std::size_t left = std::min<std::size_t>(3, plain.size() - index);
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 3; ++offset) {
            group = (group << 8) |
                    (offset < left ? static_cast<unsigned char>(plain[index + offset]) : 0u);
        }
        for (std::size_t sextet = 0; sextet < 4; ++sextet) {
            encoded += sextet <= left ? alphabet[(group >> (18 - 6 * sextet)) & 0x3f] : '=';
        }
    }
    return encoded;
}

}  // namespace velmora::velm::infrastructure::http
