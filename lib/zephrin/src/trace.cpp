#include "trace.hpp"

#include <algorithm>
#include <cctype>

#include "monotonic_clock.hpp"

namespace zephrin::detail {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string headerLine(const std::string& name, const std::string& value) {
    return name + ": " + (isSecretHeader(name) ? std::string("***") : value);
}

}  // namespace

bool isSecretHeader(const std::string& name) {
    const std::string lower = lowerCase(name);
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
           lower == "set-cookie" || lower.find("token") != std::string::npos;
}

void traceRequest(const TraceSink& trace, const std::string& wireBytes) {
    if (!trace) {
        return;
    }
    const auto headEnd = wireBytes.find("\r\n\r\n");
    const std::string head = wireBytes.substr(0, headEnd);
    std::size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
        const auto end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? end : end - start);
        if (first) {
            trace("> " + line);
            first = false;
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            const auto valueStart = line.find_first_not_of(' ', colon + 1);
            trace("> " + headerLine(line.substr(0, colon), valueStart == std::string::npos
                                                               ? ""
                                                               : line.substr(valueStart)));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 2;
    }
    const std::size_t body = headEnd == std::string::npos ? 0 : wireBytes.size() - headEnd - 4;
    trace("> body " + std::to_string(body) + " bytes");
}

void traceOutcome(const TraceSink& trace, const HttpResponse& response, std::int64_t startedNanos) {
    if (!trace) {
        return;
    }
    const std::string elapsed = std::to_string((monotonicNanos() - startedNanos) / 1000000) + " ms";
    if (response.outcome == Outcome::Failed) {
        trace("request failed after " + elapsed + ": " +
              (response.failureReason.empty() ? response.statusMessage : response.failureReason));
        return;
    }
    if (response.outcome == Outcome::TimedOut) {
        trace("request timed out after " + elapsed);
        return;
    }
    trace("< " + response.version + " " + std::to_string(response.statusCode) + " " +
          response.statusMessage);
    for (const auto& [name, value] : response.headers) {
        trace("< " + headerLine(name, value));
    }
    trace("< body " + std::to_string(response.rawBody.size()) + " bytes after " + elapsed);
}

}  // namespace zephrin::detail
