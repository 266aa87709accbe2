#include "infrastructure/http/service_calls.hpp"

#include <stdexcept>
#include <utility>

#include "application/port/api_error.hpp"
#include "infrastructure/http/request_encoding.hpp"

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

namespace {

constexpr std::string_view kSlot = "{}";

void requireIdentifiers(Identifiers identifiers) {
    for (const std::string_view identifier : identifiers) {
        if (identifier.empty()) {
            throw std::invalid_argument("Velmora resource identifier cannot be empty");
        }
    }
}

std::string fillSlots(std::string_view path, Identifiers identifiers) {
    std::string filled;
    auto identifier = identifiers.begin();
    for (std::size_t slot = path.find(kSlot); slot != std::string_view::npos;
         slot = path.find(kSlot)) {
        if (identifier == identifiers.end()) {
            throw std::logic_error("route has more identifier slots than identifiers");
        }
        filled.append(path.substr(0, slot));
        filled += encodePathSegment(*identifier++);
        path.remove_prefix(slot + kSlot.size());
    }
    if (identifier != identifiers.end()) {
        throw std::logic_error("route has fewer identifier slots than identifiers");
    }
    filled.append(path);
    return filled;
}

// Status 0 is an exchange that failed here. 502, 503 and 504 are what a proxy or gateway in front
// of the service answers when the service does not; with "Retry-After" the service itself asked
// for the wait, and the retrying transport has already honoured or refused it.
bool answeredByNobody(const port::HttpTransportResponse& response) {
    switch (response.statusCode) {
        case 0:
            return true;
        case 502:
        case 503:
        case 504:
            return !port::headerValue(response.headers, "Retry-After");
        default:
            return false;
    }
}

const std::string* stringMember(const nlohmann::json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) {
        return nullptr;
    }
    return &member->get_ref<const std::string&>();
}

}  // namespace

std::string failedReplyMessage(int httpStatus, const std::string& body) {
    const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_object()) {
        for (const char* key : {"message", "error", "detail"}) {
            if (const std::string* text = stringMember(value, key)) {
                return *text;
            }
        }
        const auto errors = value.find("errors");
        if (errors != value.end() && errors->is_array() && !errors->empty() &&
            errors->front().is_string()) {
            return errors->front().get<std::string>();
        }
    }
    return "Velmora API returned HTTP " + std::to_string(httpStatus);
}

ServiceCalls::ServiceCalls(std::unique_ptr<port::HttpTransport> transport)
    : transport_(std::move(transport)) {
    if (!transport_) {
        throw std::invalid_argument("HTTP transport is required");
    }
}

port::HttpTransportResponse ServiceCalls::send(const Route& route, Identifiers identifiers,
                                               std::string_view body, std::string_view query) {
    requireIdentifiers(identifiers);
    std::string path = fillSlots(route.path, identifiers);
    path.append(query);
    return execute(route.method, path, body);
}

port::HttpTransportResponse ServiceCalls::execute(port::HttpMethod method, const std::string& path,
                                                  std::string_view body,
                                                  std::map<std::string, std::string> headers) {
    port::HttpTransportResponse response = exchange(method, path, body, std::move(headers));
    if (auto failure = failureOf(response)) {
        throw std::move(*failure);
    }
    return response;
}

port::HttpTransportResponse ServiceCalls::exchange(port::HttpMethod method, const std::string& path,
                                                   std::string_view body,
                                                   std::map<std::string, std::string> headers) {
    headers.try_emplace("Accept", "application/json");
    if (!body.empty()) {
        headers.try_emplace("Content-Type", "application/json");
    }
    return transport_->send(port::HttpTransportRequest{
        .method = method, .path = path, .headers = std::move(headers), .body = std::string(body)});
}

std::optional<application::ApiError> ServiceCalls::failureOf(
    const port::HttpTransportResponse& response) {
    // A local timeout is never a success, whatever status the transport put on it, and its body
    // is the library's own text rather than the service's.
    if (response.timedOut) {
        return application::ApiError(
            port::withFailure("Velmora API returned HTTP " + std::to_string(response.statusCode),
                              response),
            response.statusCode, response.body, true);
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        return application::ApiError(
            port::withFailure(failedReplyMessage(response.statusCode, response.body), response),
            response.statusCode, response.body, answeredByNobody(response));
    }
    return std::nullopt;
}

}  // namespace velmora::velm::infrastructure::http
