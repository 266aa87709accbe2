#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <zephrin/config.hpp>
#include <zephrin/http_client.hpp>

namespace zephrin {

namespace detail {
class Engine;
}

/// The status message of the synthetic response delivered when a request's deadline passes.
///
/// A passed deadline is delivered as status 408 with exactly this message, an EMPTY header map
/// and the body "Request timed out after <timeoutMs> ms", where <timeoutMs> is the request's own
/// `timeoutMs` in decimal. A 408 sent by a server keeps the headers it was sent with; only a
/// server that sends no header at all (framing the message by closing the connection), this
/// exact reason phrase and this exact body could look the same. Use isSyntheticTimeout().
inline constexpr const char* kRequestTimeoutMessage = "Request Timeout";

/// Whether `response` is the engine's synthetic deadline response for a request whose
/// `timeoutMs` was `timeoutMs` (status, message, empty headers and body all as above).
inline bool isSyntheticTimeout(const HttpResponse& response, std::int32_t timeoutMs) {
    return response.statusCode == 408 && response.headers.empty() &&
           response.statusMessage == kRequestTimeoutMessage &&
           response.rawBody == "Request timed out after " + std::to_string(timeoutMs) + " ms";
}

/// The engine behind HttpClient: every request runs asynchronously.
///
/// Threads: two executor workers resolve names, open connections and dispatch requests; one
/// completion thread (started through the configuration's ThreadFactory) drives every socket
/// through the platform's readiness notices, writes requests, reads and cuts responses, enforces
/// deadlines and delivers each outcome exactly once. All three are joined by the destructor.
///
/// After a request is accepted nothing is thrown: a failure arrives with the outcome Failed
/// (status 0, the failure text as status message), a passed deadline with the outcome TimedOut
/// (see HttpResponse::timeout). Destroying the client abandons requests still waiting on a
/// connection; their futures raise broken_promise.
class AsyncHttpClient : public HttpClientBase {
  public:
    /// Throws std::runtime_error naming the platform call that failed with its error code, or
    /// the thread factory's std::system_error.
    explicit AsyncHttpClient(std::shared_ptr<ZephrinConfig> config);
    ~AsyncHttpClient() override;
    AsyncHttpClient(const AsyncHttpClient&) = delete;
    AsyncHttpClient& operator=(const AsyncHttpClient&) = delete;

    void configure(ClientLimits limits) override;

  protected:
    void performHttpRequest(HttpRequest request,
                            std::shared_ptr<detail::RequestCompletion> completion) override;

  private:
    std::unique_ptr<detail::Engine> engine_;
};

}  // namespace zephrin
