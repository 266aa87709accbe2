#pragma once

#include <zephrin/async_http_client.hpp>

#include <memory>
#include <string>

#include "process_probes.hpp"
#include "support/test_watchdog.hpp"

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
    // What the client does is kept for the report of a test that stalls.
    config->setTrace([](const std::string& line) { velmora::velm::testing::noteActivity(line); });
    return std::make_shared<AsyncHttpClient>(config);
}

}  // namespace zephrin::test
