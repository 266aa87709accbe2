#include <zephrin/headers.hpp>
#include <zephrin/url.hpp>

#include <stdexcept>

// The grammar is https?://([^:/]+)(?::(\d+))?(/.*)? matched against the whole URL, scheme
// ignoring case. It is matched by hand rather than with std::regex, whose backtracking
// recurses once per character and overflows the stack on long URLs.

namespace zephrin {
namespace {

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLineTerminator(char c) {
    return c == '\n' || c == '\r';
}

// Control characters in the host would end up verbatim in the "Host" line.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

[[noreturn]] void invalidUrl(std::string_view url) {
    throw std::runtime_error("Invalid URL format: " + std::string(url));
}

bool isNameChar(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::string normalizeUrl(std::string_view url) {
    if (startsWithIgnoreCase(url, "http://") || startsWithIgnoreCase(url, "https://")) {
        return std::string(url);
    }
    if (url.find("://") == std::string_view::npos) return std::string("http://").append(url);
    return std::string(url);
}

bool isSecureUrl(std::string_view url) {
    return startsWithIgnoreCase(url, "https://");
}

ParsedUrl parseUrl(std::string_view url) {
    std::size_t position;
    if (startsWithIgnoreCase(url, "https://")) {
        position = 8;
    } else if (startsWithIgnoreCase(url, "http://")) {
        position = 7;
    } else {
        invalidUrl(url);
    }

    const std::size_t hostBegin = position;
    while (position < url.size() && url[position] != ':' && url[position] != '/') {
        if (isControl(url[position])) invalidUrl(url);
        ++position;
    }
    if (position == hostBegin) invalidUrl(url);

    ParsedUrl parsed;
    parsed.host = std::string(url.substr(hostBegin, position - hostBegin));
    parsed.secure = isSecureUrl(url);
    parsed.port = parsed.secure ? 443 : 80;

    if (position < url.size() && url[position] == ':') {
        const std::size_t digitsBegin = ++position;
        while (position < url.size() && isDigit(url[position])) ++position;
        if (position == digitsBegin) invalidUrl(url);
        parsed.port = std::stoi(std::string(url.substr(digitsBegin, position - digitsBegin)));
    }

    if (position < url.size()) {
        if (url[position] != '/') invalidUrl(url);
        const std::string_view path = url.substr(position);
        for (char c : path) {
            if (isLineTerminator(c)) invalidUrl(url);
        }
        parsed.path = std::string(path);
    }
    return parsed;
}

std::string ensureNoRoutePlaceholder(std::string_view url) {
    for (std::size_t open = url.find('{'); open != std::string_view::npos;
         open = url.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < url.size() && isNameChar(url[end])) ++end;
        if (end > open + 1 && end < url.size() && url[end] == '}') {
            throw std::runtime_error("Unresolved route placeholder {" +
                                     std::string(url.substr(open + 1, end - open - 1)) +
                                     "} in URL: " + std::string(url));
        }
    }
    return std::string(url);
}

}  // namespace zephrin
