#pragma once

#include <sys/resource.h>

#include <zephrin/async_http_client.hpp>

#include <memory>
#include <string>

namespace zephrin::test {

inline HttpRequest makeRequest(RequestMethod method, const std::string& url, int timeoutMs = 5000) {
    HttpRequest request(method, url);
    request.timeoutMs = timeoutMs;
    return request;
}

inline HttpRequest get(const std::string& url, int timeoutMs = 5000) {
    return makeRequest(RequestMethod::GET, url, timeoutMs);
}

inline std::shared_ptr<AsyncHttpClient> makeClient(
    std::shared_ptr<SSLContext> sslContext = nullptr) {
    auto config = std::make_shared<ZephrinConfig>();
    config->setSslContext(std::move(sslContext));
    return std::make_shared<AsyncHttpClient>(config);
}

/// CPU time this process has used so far, in seconds: a waiting engine should use next to none.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace zephrin::test
