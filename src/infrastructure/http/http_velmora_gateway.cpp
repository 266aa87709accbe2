#include "infrastructure/http/http_velmora_gateway.hpp"

#include <stdexcept>
#include <utility>

#include "application/port/api_error.hpp"
#include "infrastructure/http/reply_decoding.hpp"

namespace velmora::velm::infrastructure::http {

HttpVelmoraGateway::HttpVelmoraGateway(std::unique_ptr<port::HttpTransport> transport)
    : transport_(std::move(transport)) {
    if (!transport_) {
        throw std::invalid_argument("HTTP transport is required");
    }
}

port::HttpTransportResponse HttpVelmoraGateway::executeRequest(
    port::HttpMethod method, const std::string& path, const std::string& body,
    std::map<std::string, std::string> headers) {
    headers.try_emplace("Accept", "application/json");
    if (!body.empty()) {
        headers.try_emplace("Content-Type", "application/json");
    }
    port::HttpTransportResponse response = transport_->send(port::HttpTransportRequest{
        .method = method, .path = path, .headers = std::move(headers), .body = body});

    // A local timeout is never a success, whatever status the transport put on it, and its body
    // is the library's own text rather than the service's.
    if (response.timedOut) {
        throw application::ApiError(
            port::withFailure("Velmora API returned HTTP " + std::to_string(response.statusCode),
                              response),
            response.statusCode, response.body);
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw application::ApiError(
            port::withFailure(failedReplyMessage(response.statusCode, response.body), response),
            response.statusCode, response.body);
    }
    return response;
}

}  // namespace velmora::velm::infrastructure::http
