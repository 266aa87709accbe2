#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>

namespace zephrin {

using ResponseCallback = std::function<void(HttpResponse)>;

/// Limits the engine enforces; the initial values mean "unlimited".
struct ClientLimits {
    std::size_t maxConnections = std::numeric_limits<std::size_t>::max();
    std::size_t maxResponseBytes = std::numeric_limits<std::size_t>::max();
    std::int64_t idleTimeoutMs = std::numeric_limits<std::int64_t>::max();  ///< max: never
    /// (host, numeric address) -> whether connecting is allowed; empty allows every address.
    std::function<bool(const std::string& host, const std::string& address)> endpointPolicy;
};

namespace detail {

/// Delivers one request's outcome exactly once. Shared by the caller's side and every attempt
/// (redirects included); whichever path calls complete() first wins.
class RequestCompletion {
  public:
    explicit RequestCompletion(ResponseCallback callback) : callback_(std::move(callback)) {}

    /// Calls the callback with `response` unless a response was already delivered; answers
    /// whether this call delivered. The callback runs on the calling thread, outside the lock.
    bool complete(HttpResponse response);
    /// Whether a response has been delivered (or the completion was built without a callback).
    bool isCompleted() const;

  private:
    mutable std::mutex mutex_;
    ResponseCallback callback_;
};

}  // namespace detail

/// The client interface. Accepted requests never throw: failures arrive as responses with
/// status 0, deadlines as status 408.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpResponse execute(HttpRequest request) = 0;
    virtual std::future<HttpResponse> executeAsync(HttpRequest request) = 0;
    virtual HttpResponse perform(HttpRequest request) = 0;
    virtual void executeWithCallback(HttpRequest request, ResponseCallback callback) = 0;
    virtual void configure(ClientLimits limits) = 0;
};

/// Builds the synchronous and future-based calls on top of one engine entry point.
class HttpClientBase : public HttpClient {
  public:
    /// Waits for executeAsync's future.
    HttpResponse execute(HttpRequest request) override;
    /// The future throws std::future_error (broken promise) when the engine abandons the
    /// request without completing it.
    std::future<HttpResponse> executeAsync(HttpRequest request) override;
    HttpResponse perform(HttpRequest request) override;
    void executeWithCallback(HttpRequest request, ResponseCallback callback) override;

  protected:
    /// The engine's entry: must eventually call completion->complete() (or drop the completion
    /// when abandoning the request).
    virtual void performHttpRequest(HttpRequest request,
                                    std::shared_ptr<detail::RequestCompletion> completion) = 0;
};

}  // namespace zephrin
