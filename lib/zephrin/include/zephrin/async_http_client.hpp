#pragma once

#include <memory>

#include <zephrin/config.hpp>
#include <zephrin/http_client.hpp>

namespace zephrin {

namespace detail {
class Engine;
}

/// The engine behind HttpClient.
///
/// Threads: two executor workers resolve names, open connections and dispatch requests; one
/// completion thread (started through the configuration's ThreadFactory) drives every socket
/// through the platform's readiness notices, writes requests, reads and cuts responses, enforces
/// deadlines and delivers each outcome exactly once. All three are joined by the destructor.
///
/// The synchronous calls (execute, perform) hand nothing to those threads: the calling thread
/// opens or reuses the connection, writes the request, waits for that one socket, reads and cuts
/// the response and follows redirects itself, so that no sleeping core has to be woken to pass
/// the request along and back. Concurrent callers each drive their own connection; the
/// asynchronous calls (executeAsync, executeWithCallback) keep to the threads above.
///
/// After a request is accepted nothing is thrown: a failure arrives with the outcome Failed
/// (status 0, the failure text as status message), a passed deadline with the outcome TimedOut
/// (see HttpResponse::timeout). Destroying the client abandons requests still waiting on a
/// connection; their futures raise broken_promise, and so does a synchronous call still waiting.
class AsyncHttpClient : public HttpClientBase {
  public:
    /// Throws std::runtime_error naming the platform call that failed with its error code, or
    /// the thread factory's std::system_error.
    explicit AsyncHttpClient(std::shared_ptr<ZephrinConfig> config);
    ~AsyncHttpClient() override;
    AsyncHttpClient(const AsyncHttpClient&) = delete;
    AsyncHttpClient& operator=(const AsyncHttpClient&) = delete;

    void configure(ClientLimits limits) override;
    /// Runs the request on the calling thread (see above). Throws std::future_error
    /// (broken_promise) when the client is destroyed while the call waits.
    HttpResponse execute(HttpRequest request) override;

  protected:
    void performHttpRequest(HttpRequest request,
                            std::shared_ptr<detail::RequestCompletion> completion) override;

  private:
    std::unique_ptr<detail::Engine> engine_;
};

}  // namespace zephrin
