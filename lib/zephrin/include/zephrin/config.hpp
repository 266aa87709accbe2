#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <zephrin/headers.hpp>
#include <zephrin/logger.hpp>
#include <zephrin/proxy.hpp>
#include <zephrin/thread_factory.hpp>

namespace zephrin {

class SSLContext;  // defined in <zephrin/tls.hpp>

/// Receives the engine's debug trace, one line at a time (without a line break), from any of
/// its threads.
using TraceSink = std::function<void(const std::string& line)>;

/// Client-wide settings, held by shared ownership. Setters return the configuration itself so
/// they chain.
class ZephrinConfig {
  public:
    ZephrinConfig();

    ZephrinConfig& setLogger(std::shared_ptr<LoggerAdapter> logger);
    ZephrinConfig& setLogRequests(bool enabled);
    ZephrinConfig& setLogResponses(bool enabled);
    ZephrinConfig& setTimeoutMs(std::int32_t timeoutMs);
    ZephrinConfig& setFollowRedirects(bool follow);
    ZephrinConfig& setMaxRedirects(std::int32_t maxRedirects);
    /// Inserts or replaces the entry of exactly this name (case-sensitive).
    ZephrinConfig& setDefaultHeader(const std::string& name, const std::string& value);
    ZephrinConfig& setSslContext(std::shared_ptr<SSLContext> sslContext);
    /// The proxy every request of this configuration goes through; none by default.
    ZephrinConfig& setProxy(std::optional<HttpProxy> proxy);
    /// Where the engine traces addresses tried, TLS sessions, request and response heads
    /// (credentials masked) and outcomes; empty (the default) traces nothing.
    ZephrinConfig& setTrace(TraceSink trace);

    const std::shared_ptr<LoggerAdapter>& logger() const { return logger_; }
    bool logRequests() const { return logRequests_; }
    bool logResponses() const { return logResponses_; }
    std::int32_t timeoutMs() const { return timeoutMs_; }
    bool followRedirects() const { return followRedirects_; }
    std::int32_t maxRedirects() const { return maxRedirects_; }
    const HeaderMap& defaultHeaders() const { return defaultHeaders_; }
    const std::shared_ptr<SSLContext>& sslContext() const { return sslContext_; }
    const std::shared_ptr<ThreadFactory>& threadFactory() const { return threadFactory_; }
    const std::optional<HttpProxy>& proxy() const { return proxy_; }
    const TraceSink& trace() const { return trace_; }

  private:
    std::shared_ptr<LoggerAdapter> logger_;
    bool logRequests_ = false;
    bool logResponses_ = false;
    std::int32_t timeoutMs_ = 30000;
    bool followRedirects_ = true;
    std::int32_t maxRedirects_ = 5;
    HeaderMap defaultHeaders_;
    std::shared_ptr<SSLContext> sslContext_;
    std::shared_ptr<ThreadFactory> threadFactory_;
    std::optional<HttpProxy> proxy_;
    TraceSink trace_;
};

}  // namespace zephrin
