/*
 * Builds the text parts of a request: percent-encoded path segments and query strings, and JSON
 * bodies. Both URL builders rely on encodeComponent for escaping.
 */
#include "infrastructure/http/request_encoding.hpp"

#include <stdexcept>

namespace velmora::velm::infrastructure::http {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9" and a space "%20".
std::string encodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

// encodeComponent leaves dots alone, so a bare "." or ".." would act as a path step; ".." becomes
// "%2E%2E".
std::string encodePathSegment(std::string_view identifier) {
    if (identifier == "." || identifier == "..") {
        std::string encoded;
        for (std::size_t i = 0; i < identifier.size(); ++i) {
            encoded += "%2E";
        }
        return encoded;
    }
    return encodeComponent(identifier);
}

// Keys are written unescaped, so they must already be URL-safe. No pairs give an empty string,
// without "?".
std::string buildQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string query;
    for (const auto& [key, value] : pairs) {
        query += query.empty() ? '?' : '&';
        query += key;
        query += '=';
        query += encodeComponent(value);
    }
    return query;
}

std::string serializeBody(const nlohmann::json& body) {
    try {
        return body.dump();
    } catch (const nlohmann::json::type_error& error) {
        // The library's message quotes the offending byte, and request bodies carry passwords
        // and secret values.
        if (error.id == 316) {
            throw std::invalid_argument("request text is not valid UTF-8");
        }
        throw;
    }
}

// Empty text is sent as null, not "".
nlohmann::json textOrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

}  // namespace velmora::velm::infrastructure::http
