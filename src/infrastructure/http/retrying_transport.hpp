#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "application/port/http_transport.hpp"
#include "infrastructure/http/proxy_environment.hpp"

namespace velmora::velm::infrastructure::http {

/// When to send a request again because the service asked for a wait.
struct RetryPolicy {
    static constexpr int kDefaultRetries = 3;
    static constexpr int kMostRetries = 10;
    int retries = kDefaultRetries;
    /// A longer wait than this is not waited for: the command ends at once instead.
    std::chrono::seconds longestWait{30};
};

/// The policy with VELM_MAX_RETRIES (0 to 10; 0 turns retries off) over the defaults. Throws
/// std::invalid_argument "VELM_MAX_RETRIES must be between 0 and 10" for any other value.
RetryPolicy retryPolicyFromEnvironment(const EnvironmentLookup& environment);

/// Sends a GET, HEAD, PUT or DELETE again when the service answers 429 or 503 with a
/// "Retry-After" it can honour, after waiting that long; each attempt keeps the inner
/// transport's own timeout. A POST or PATCH, an answer without a usable "Retry-After" and a
/// wait longer than the policy's longest come back as they are, the last two with `failure`
/// saying why no retry was made.
class RetryingTransport final : public application::port::HttpTransport {
  public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    /// Gets one line per wait; may be empty.
    using Trace = std::function<void(const std::string&)>;

    RetryingTransport(std::unique_ptr<application::port::HttpTransport> inner, RetryPolicy policy,
                      Sleep sleep, WallClock now, Trace trace);

    application::port::HttpTransportResponse send(
        const application::port::HttpTransportRequest& request) override;

  private:
    std::unique_ptr<application::port::HttpTransport> inner_;
    RetryPolicy policy_;
    Sleep sleep_;
    WallClock now_;
    Trace trace_;
};

}  // namespace velmora::velm::infrastructure::http
