#include "application/api_request.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace velmora::velm::application {

namespace {

using port::HttpMethod;

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    });
    return lower;
}

HttpMethod methodOf(std::optional<std::string_view> name, bool hasBody) {
    if (!name) {
        return hasBody ? HttpMethod::POST : HttpMethod::GET;
    }
    constexpr std::array<std::pair<std::string_view, HttpMethod>, 6> methods{{
        {"get", HttpMethod::GET},
        {"head", HttpMethod::HEAD},
        {"post", HttpMethod::POST},
        {"put", HttpMethod::PUT},
        {"patch", HttpMethod::PATCH},
        {"delete", HttpMethod::DELETE},
    }};
    const std::string lower = lowerAscii(*name);
    for (const auto& [text, method] : methods) {
        if (lower == text) {
            return method;
        }
    }
    throw std::invalid_argument("--method must be GET, HEAD, POST, PUT, PATCH or DELETE");
}

// "true", "false", "null" and whole numbers that fit 64 bits keep their JSON type; anything
// else is text.
nlohmann::json typedValue(std::string_view text) {
    if (text == "true" || text == "false") {
        return text == "true";
    }
    if (text == "null") {
        return nullptr;
    }
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (!text.empty() && error == std::errc() && stop == end) {
        return number;
    }
    return std::string(text);
}

bool isValidUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

std::string queryText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string encodeQueryComponent(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        }
    }
    return encoded;
}

/// The fields as one JSON object; a key given twice, a field without "key=" or text that is not
/// UTF-8 fails.
nlohmann::json fieldsOf(const ParsedCommand& command) {
    nlohmann::json fields = nlohmann::json::object();
    for (const bool raw : {false, true}) {
        const std::string option = raw ? "--raw-field" : "--field";
        for (const std::string_view field : command.options(raw ? "raw-field" : "field")) {
            const std::size_t equals = field.find('=');
            if (equals == std::string_view::npos || equals == 0) {
                throw std::invalid_argument(option + " must be key=value: " + std::string(field));
            }
            const std::string key(field.substr(0, equals));
            const std::string_view value = field.substr(equals + 1);
            if (!isValidUtf8(key) || !isValidUtf8(value)) {
                throw std::invalid_argument(option + " must be UTF-8 text: " + key);
            }
            if (fields.contains(key)) {
                throw std::invalid_argument("field given more than once: " + key);
            }
            fields[key] = raw ? nlohmann::json(std::string(value)) : typedValue(value);
        }
    }
    return fields;
}

bool isTokenCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// What the program itself must decide: where the request goes, who sends it, how it is framed.
constexpr std::array<std::string_view, 5> kReservedHeaders{
    "authorization", "connection", "content-length", "host", "transfer-encoding"};

std::map<std::string, std::string> headersOf(const ParsedCommand& command) {
    std::map<std::string, std::string> headers;
    for (const std::string_view header : command.options("header")) {
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) {
            throw std::invalid_argument("--header must be \"Name: value\": " + std::string(header));
        }
        std::string name(header.substr(0, colon));
        if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter)) {
            throw std::invalid_argument("--header name is not valid: " + name);
        }
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            throw std::invalid_argument("--header value must be one line: " + name);
        }
        const std::string lower = lowerAscii(name);
        if (std::find(kReservedHeaders.begin(), kReservedHeaders.end(), lower) !=
            kReservedHeaders.end()) {
            throw std::invalid_argument("--header cannot set " + name + ": velm sets it");
        }
        // The defaults are set under these spellings; a user's own must replace them.
        if (lower == "accept") {
            name = "Accept";
        } else if (lower == "content-type") {
            name = "Content-Type";
        }
        for (const auto& [present, unused] : headers) {
            if (lowerAscii(present) == lower) {
                throw std::invalid_argument("--header given more than once: " + name);
            }
        }
        headers.emplace(std::move(name), std::string(value));
    }
    return headers;
}

std::string withoutDefaultPort(std::string origin) {
    origin = lowerAscii(origin);
    if (origin.starts_with("https://") && origin.ends_with(":443")) {
        origin.resize(origin.size() - 4);
    } else if (origin.starts_with("http://") && origin.ends_with(":80")) {
        origin.resize(origin.size() - 3);
    }
    return origin;
}

}  // namespace

ApiRequestOptions apiRequestOptionsOf(const ParsedCommand& command) {
    ApiRequestOptions options;
    const nlohmann::json fields = fieldsOf(command);
    if (const auto input = command.option("input")) {
        if (!fields.empty()) {
            throw std::invalid_argument("--input cannot be combined with --field or --raw-field");
        }
        options.inputPath = std::string(*input);
    }
    options.method = methodOf(command.option("method"), !fields.empty() || options.inputPath);
    options.headers = headersOf(command);
    options.includeHead = command.hasFlag("include");
    if (fields.empty()) {
        return options;
    }
    if (options.method == HttpMethod::GET || options.method == HttpMethod::HEAD) {
        for (const auto& [key, value] : fields.items()) {
            options.fieldsQuery += options.fieldsQuery.empty() ? '?' : '&';
            options.fieldsQuery +=
                encodeQueryComponent(key) + "=" + encodeQueryComponent(queryText(value));
        }
    } else {
        options.fieldsBody = fields.dump();
    }
    return options;
}

std::string apiRequestPath(std::string_view target, const std::string& serverUrl) {
    const std::string lower = lowerAscii(target.substr(0, 8));
    if (!lower.starts_with("https://") && !lower.starts_with("http://")) {
        return target.starts_with('/') ? std::string(target) : "/" + std::string(target);
    }
    const std::size_t authority = target.find("://") + 3;
    const std::size_t end = target.find_first_of("/?#", authority);
    const std::string origin(target.substr(0, end));
    if (withoutDefaultPort(origin) != withoutDefaultPort(serverUrl)) {
        throw std::invalid_argument("velm api sends the token only to the profile's server, " +
                                    serverUrl + ", not to " + origin);
    }
    if (end == std::string_view::npos) {
        return "/";
    }
    const std::string rest(target.substr(end));
    return rest.front() == '/' ? rest : "/" + rest;
}

}  // namespace velmora::velm::application
