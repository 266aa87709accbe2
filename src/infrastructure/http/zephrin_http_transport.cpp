#include "infrastructure/http/zephrin_http_transport.hpp"

#include <zephrin/config.hpp>
#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>
#include <zephrin/tls.hpp>
#include <zephrin/zephrin_client.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

#include "infrastructure/http/silent_logger.hpp"

namespace velmora::velm::infrastructure::http {

namespace {

using application::port::HttpMethod;
using application::port::HttpTransportRequest;
using application::port::HttpTransportResponse;

bool isServerRelative(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.rfind("//", 0) != 0 &&
           path.find("://") == std::string::npos;
}

bool isControlOrSpace(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
}

// A CR or LF inside a field would end it early and let the rest pose as headers of its own.
bool splitsTheHead(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

void checkRequest(const HttpTransportRequest& request) {
    if (!isServerRelative(request.path)) {
        throw std::invalid_argument("HTTP request path must be server relative");
    }
    for (char c : request.path) {
        if (isControlOrSpace(c)) {
            throw std::invalid_argument(
                "HTTP request path must not contain spaces or control characters");
        }
    }
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || splitsTheHead(name) || name.find(':') != std::string::npos ||
            splitsTheHead(value)) {
            throw std::invalid_argument("HTTP request header contains invalid characters");
        }
    }
}

/// Hands the TLS context's warning to the command's error stream, worded as the library's own
/// console would put it; every other message is swallowed.
class WarningsTo : public SilentLogger {
  public:
    explicit WarningsTo(std::ostream& out) : out_(out) {}
    void warn(const std::string& message) override {
        out_ << "Warning: " << message << '\n' << std::flush;
    }

  private:
    std::ostream& out_;
};

}  // namespace

bool debugRequested(const EnvironmentLookup& environment) {
    const auto value = environment("VELM_DEBUG");
    return value && !value->empty() && *value != "0";
}

/// Trace lines on `diagnostics`, whole lines even when the engine's threads trace at once.
zephrin::TraceSink diagnosticsTrace(std::ostream& diagnostics) {
    return [&diagnostics, mutex = std::make_shared<std::mutex>()](const std::string& line) {
        const std::lock_guard lock(*mutex);
        diagnostics << "velm debug: " << line << '\n' << std::flush;
    };
}

/// The proxy for the configuration's origin, if the environment names one.
std::optional<ProxyChoice> proxyForOrigin(const std::string& origin,
                                          const EnvironmentLookup& environment) {
    const zephrin::HttpRequest target(zephrin::RequestMethod::GET, origin);
    std::string host = target.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return chooseProxy(target.secure ? "https" : "http", host, target.port, environment);
}

std::shared_ptr<zephrin::ZephrinConfig> makeZephrinConfig(const velm::config::ClientConfig& config,
                                                          std::ostream& diagnostics,
                                                          const EnvironmentLookup& environment) {
    auto settings = std::make_shared<zephrin::ZephrinConfig>();
    settings->setLogger(std::make_shared<SilentLogger>());
    settings->setSslContext(
        std::make_shared<zephrin::OpenSSLContext>(std::make_shared<WarningsTo>(diagnostics)));
    const std::int64_t timeoutMs = config.requestTimeout() * 1000;
    if (config.requestTimeout() > std::numeric_limits<std::int32_t>::max() / 1000 ||
        timeoutMs > std::numeric_limits<std::int32_t>::max()) {
        throw std::invalid_argument("request timeout exceeds the Zephrin supported range");
    }
    settings->setTimeoutMs(static_cast<std::int32_t>(timeoutMs))
        .setFollowRedirects(false)
        .setLogRequests(false)
        .setLogResponses(false)
        .setDefaultHeader("User-Agent", kUserAgent);
    if (config.accessToken()) {
        settings->setDefaultHeader("Authorization", "Bearer " + *config.accessToken());
        settings->setDefaultHeader("velmora-token", *config.accessToken());
    }
    if (config.workspaceId()) {
        settings->setDefaultHeader("velmora-workspace-id", *config.workspaceId());
    }
    const auto proxy = proxyForOrigin(config.serverUrl(), environment);
    if (proxy) {
        settings->setProxy(zephrin::HttpProxy{
            proxy->host, proxy->port, proxy->hasCredentials ? basicAuthorization(*proxy) : ""});
    }
    if (debugRequested(environment)) {
        settings->setTrace(diagnosticsTrace(diagnostics));
        // The address only: the credentials stay out of the trace.
        settings->trace()("proxy for " + config.serverUrl() + ": " +
                          (proxy ? proxy->address() + " from " + proxy->variable +
                                       (proxy->hasCredentials ? " with credentials" : "")
                                 : std::string("none")));
    }
    return settings;
}

std::string noAnswerWithin(std::int64_t seconds) {
    return "no answer within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

struct ZephrinHttpTransport::Impl {
    std::string baseUrl;
    std::int64_t timeoutSeconds = 0;
    std::shared_ptr<zephrin::ZephrinConfig> zephrinConfig;
    zephrin::ZephrinClient zephrinClient;

    Impl(std::string origin, std::int64_t timeoutSeconds,
         std::shared_ptr<zephrin::ZephrinConfig> settings)
        : baseUrl(std::move(origin)),
          timeoutSeconds(timeoutSeconds),
          zephrinConfig(settings),
          zephrinClient(settings) {}

    zephrin::RequestBuilder builderFor(HttpMethod method, const std::string& url) {
        switch (method) {
            case HttpMethod::GET:
                return zephrinClient.get(url);
            case HttpMethod::POST:
                return zephrinClient.post(url);
            case HttpMethod::PUT:
                return zephrinClient.put(url);
            case HttpMethod::PATCH:
                return zephrinClient.patch(url);
            case HttpMethod::DELETE:
                return zephrinClient.del(url);
            case HttpMethod::HEAD:
                return zephrinClient.head(url);
        }
        throw std::invalid_argument("unsupported HTTP method");
    }
};

ZephrinHttpTransport::ZephrinHttpTransport(const velm::config::ClientConfig& config,
                                           std::ostream& diagnostics,
                                           const EnvironmentLookup& environment)
    : impl_(std::make_unique<Impl>(config.serverUrl(), config.requestTimeout(),
                                   makeZephrinConfig(config, diagnostics, environment))) {}

ZephrinHttpTransport::~ZephrinHttpTransport() = default;

HttpTransportResponse ZephrinHttpTransport::send(const HttpTransportRequest& request) {
    checkRequest(request);
    zephrin::RequestBuilder builder =
        impl_->builderFor(request.method, impl_->baseUrl + request.path);
    // The configuration's identity and credential headers win over the caller's.
    builder.headers(request.headers);
    if (!request.body.empty()) {
        builder.body(request.body);
    }
    zephrin::HttpResponse response = builder.execute();

    HttpTransportResponse result;
    // A plain request through a proxy that wants credentials gets the proxy's own answer.
    const auto& proxy = impl_->zephrinConfig->proxy();
    if (proxy && response.statusCode == 407 && response.outcome == zephrin::Outcome::Answered) {
        const bool bracket = proxy->host.find(':') != std::string::npos;
        result.failure = "proxy " + (bracket ? "[" + proxy->host + "]" : proxy->host) + ":" +
                         std::to_string(proxy->port) +
                         " answered 407: proxy authentication required";
    }
    if (response.outcome == zephrin::Outcome::Failed) {
        // Status 0 with the reason in words; the library's own status message is the reason
        // when it names no cause of its own.
        result.failure =
            response.failureReason.empty() ? response.statusMessage : response.failureReason;
        return result;
    }
    result.statusCode = response.statusCode;
    result.reason = response.statusMessage;
    result.version = response.version;
    result.headers.reserve(response.headers.size());
    for (const zephrin::HeaderField& field : response.headers) {
        result.headers.push_back({field.name, field.value});
    }
    result.body = std::move(response).takeBody();
    result.timedOut = response.outcome == zephrin::Outcome::TimedOut;
    if (result.timedOut) {
        result.failure = noAnswerWithin(impl_->timeoutSeconds);
    }
    return result;
}

}  // namespace velmora::velm::infrastructure::http
