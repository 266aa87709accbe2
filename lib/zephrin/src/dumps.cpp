/*
 * Builds text dumps of requests and responses and hands them to the logger carried by the request.
 * Header values are checked by isSecretHeader and bodies cut by shortened before they join the
 * text. Without a logger, the log functions return before building a dump.
 */
#include <zephrin/dumps.hpp>
#include <zephrin/headers.hpp>
#include <zephrin/request_method.hpp>
#include <zephrin/url.hpp>

namespace zephrin {

namespace {

constexpr std::size_t kRequestBodyShown = 100;
constexpr std::size_t kResponseBodyShown = 1000;

// The limit counts bytes of the text alone and the dots come on top: a request body of 100 bytes
// stays whole, one of 101 gives 103 characters.
std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    return text.substr(0, limit) + "...";
}

}  // namespace

// Case does not matter. The first two names must match whole, while "token" counts anywhere in the
// name, so X-Token-Id is masked too.
bool isSecretHeader(const std::string& name) {
    const std::string lower = toLowerAscii(name);
    return lower == "authorization" || lower == "proxy-authorization" ||
           lower.find("token") != std::string::npos;
}

std::string requestDump(const HttpRequest& request) {
    const std::string url = ensureNoRoutePlaceholder(request.url);
    std::string text = "HTTP Request: ";
    text += methodToken(request.method);
    text += ' ';
    text += url;
    if (!request.headers.empty()) {
        text += " Headers: ";
        bool first = true;
        for (const auto& [name, value] : request.headers) {
            if (!first) {
                text += ", ";
            }
            first = false;
            text += name;
            text += '=';
            // Only the value is masked; the name still shows that the header was set.
            text += isSecretHeader(name) ? "***" : value;
        }
    }
    if (!request.body.empty()) {
        text += " Body: ";
        text += shortened(request.body, kRequestBodyShown);
    }
    return text;
}

std::string responseDump(const HttpResponse& response) {
    std::string text = "HTTP Response: " + std::to_string(response.statusCode) + " " +
                       response.statusMessage +
                       " Content-Length: " + std::to_string(response.contentLength());
    const std::string contentType = response.contentType();
    if (!contentType.empty()) {
        text += " Content-Type: " + contentType;
    }
    const std::string& body = response.body();
    if (!body.empty()) {
        text += " Body: " + shortened(body, kResponseBodyShown);
    }
    return text;
}

void logRequestDump(const HttpRequest& request) {
    if (request.logger) {
        request.logger->info(requestDump(request));
    }
}

void logResponseDump(const HttpRequest& request, const HttpResponse& response) {
    if (!request.logger) {
        return;
    }
    const std::string text = responseDump(response);
    // Everything outside 200 to 299 is a warning, so a 304 is logged at the same level as a 500.
    if (response.statusCode >= 200 && response.statusCode <= 299) {
        request.logger->info(text);
    } else {
        request.logger->warn(text);
    }
}

}  // namespace zephrin
