#include "infrastructure/http/retrying_transport.hpp"

#include <charconv>
#include <stdexcept>
#include <utility>

#include "infrastructure/http/retry_after.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using application::port::HttpMethod;
using application::port::HttpTransportRequest;
using application::port::HttpTransportResponse;

// Sending these twice changes nothing the first one did not; a POST or PATCH might.
bool isIdempotent(HttpMethod method) {
    return method == HttpMethod::GET || method == HttpMethod::HEAD || method == HttpMethod::PUT ||
           method == HttpMethod::DELETE;
}

bool asksToComeBack(const HttpTransportResponse& response) {
    return !response.timedOut && (response.statusCode == 429 || response.statusCode == 503);
}

std::string secondsText(std::chrono::seconds wait) {
    return std::to_string(wait.count()) + (wait.count() == 1 ? " second" : " seconds");
}

const char* methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::GET:
            return "GET";
        case HttpMethod::POST:
            return "POST";
        case HttpMethod::PUT:
            return "PUT";
        case HttpMethod::PATCH:
            return "PATCH";
        case HttpMethod::DELETE:
            return "DELETE";
        case HttpMethod::HEAD:
            return "HEAD";
    }
    return "?";
}

}  // namespace

RetryPolicy retryPolicyFromEnvironment(const EnvironmentLookup& environment) {
    RetryPolicy policy;
    const auto text = environment("VELM_MAX_RETRIES");
    if (!text || text->empty()) {
        return policy;
    }
    // Decimal digits only, leading zeros allowed, as for the other numeric variables.
    int retries = -1;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, retries);
    if (error != std::errc() || stop != end || (*text)[0] == '-' ||
        retries > RetryPolicy::kMostRetries) {
        throw std::invalid_argument("VELM_MAX_RETRIES must be between 0 and 10");
    }
    policy.retries = retries;
    return policy;
}

RetryingTransport::RetryingTransport(std::unique_ptr<application::port::HttpTransport> inner,
                                     RetryPolicy policy, Sleep sleep, WallClock now, Trace trace)
    : inner_(std::move(inner)),
      policy_(policy),
      sleep_(std::move(sleep)),
      now_(std::move(now)),
      trace_(std::move(trace)) {}

HttpTransportResponse RetryingTransport::send(const HttpTransportRequest& request) {
    for (int retry = 1;; ++retry) {
        HttpTransportResponse response = inner_->send(request);
        if (!isIdempotent(request.method) || !asksToComeBack(response)) {
            return response;
        }
        const auto header = application::port::headerValue(response.headers, "Retry-After");
        const auto wait = header ? retryAfterDelay(*header, now_()) : std::nullopt;
        if (!wait) {
            return response;
        }
        if (*wait > policy_.longestWait) {
            response.failure = "the service asked to wait " + secondsText(*wait) +
                               " before trying again; velm waits at most " +
                               secondsText(policy_.longestWait);
            return response;
        }
        if (retry > policy_.retries) {
            if (policy_.retries > 0) {
                response.failure = "still busy after " + std::to_string(policy_.retries) +
                                   (policy_.retries == 1 ? " retry" : " retries");
            }
            return response;
        }
        if (trace_) {
            trace_("HTTP " + std::to_string(response.statusCode) + " for " +
                   methodName(request.method) + " " + request.path + "; waiting " +
                   secondsText(*wait) + " as the service asked (retry " + std::to_string(retry) +
                   " of " + std::to_string(policy_.retries) + ")");
        }
        sleep_(*wait);
    }
}

}  // namespace velmora::velm::infrastructure::http
