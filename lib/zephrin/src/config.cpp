#include <zephrin/config.hpp>

namespace zephrin {

ZephrinConfig::ZephrinConfig()
    : logger_(defaultConsoleLogger()), threadFactory_(std::make_shared<ZephrinThreadFactory>(2)) {}

ZephrinConfig& ZephrinConfig::setLogger(std::shared_ptr<LoggerAdapter> logger) {
    logger_ = std::move(logger);
    return *this;
}

ZephrinConfig& ZephrinConfig::setLogRequests(bool enabled) {
    logRequests_ = enabled;
    return *this;
}

ZephrinConfig& ZephrinConfig::setLogResponses(bool enabled) {
    logResponses_ = enabled;
    return *this;
}

ZephrinConfig& ZephrinConfig::setTimeoutMs(std::int32_t timeoutMs) {
    timeoutMs_ = timeoutMs;
    return *this;
}

ZephrinConfig& ZephrinConfig::setFollowRedirects(bool follow) {
    followRedirects_ = follow;
    return *this;
}

ZephrinConfig& ZephrinConfig::setMaxRedirects(std::int32_t maxRedirects) {
    maxRedirects_ = maxRedirects;
    return *this;
}

ZephrinConfig& ZephrinConfig::setDefaultHeader(const std::string& name, const std::string& value) {
    defaultHeaders_[name] = value;
    return *this;
}

ZephrinConfig& ZephrinConfig::setSslContext(std::shared_ptr<SSLContext> sslContext) {
    sslContext_ = std::move(sslContext);
    return *this;
}

ZephrinConfig& ZephrinConfig::setProxy(std::optional<HttpProxy> proxy) {
    proxy_ = std::move(proxy);
    return *this;
}

ZephrinConfig& ZephrinConfig::setTrace(TraceSink trace) {
    trace_ = std::move(trace);
    return *this;
}

}  // namespace zephrin
