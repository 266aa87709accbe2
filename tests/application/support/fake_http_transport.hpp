#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "application/application_dependencies.hpp"
#include "application/port/http_transport.hpp"
#include "config/client_config.hpp"

namespace velmora::velm::application::testing {

/// A transport double that answers stubbed requests in order and records every request. A
/// request that no stub expects fails the test; so does a stub left unused when the shared
/// state is destroyed (the test's end, as the use case destroys the transport itself).
class FakeHttpTransport : public port::HttpTransport {
  public:
    struct Stub {
        port::HttpMethod method;
        std::string path;
        port::HttpTransportResponse response;
    };

    /// Stubs and recorded requests outlive the transport, which the use case owns and destroys.
    struct Script {
        std::deque<Stub> stubs;
        std::vector<port::HttpTransportRequest> requests;

        ~Script() {
            for (const Stub& stub : stubs) {
                ADD_FAILURE() << "stubbed request was never sent: " << stub.path;
            }
        }
    };

    explicit FakeHttpTransport(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    port::HttpTransportResponse send(const port::HttpTransportRequest& request) override {
        script_->requests.push_back(request);
        if (script_->stubs.empty()) {
            ADD_FAILURE() << "unexpected request: " << request.path;
            return {};
        }
        Stub stub = std::move(script_->stubs.front());
        script_->stubs.pop_front();
        EXPECT_EQ(request.method, stub.method) << "method of " << request.path;
        EXPECT_EQ(request.path, stub.path);
        return stub.response;
    }

  private:
    std::shared_ptr<Script> script_;
};

inline port::HttpTransportResponse replyWith(int statusCode, std::string body = {}) {
    return {.statusCode = statusCode,
            .reason = {},
            .headers = {},
            .body = std::move(body),
            .timedOut = false,
            .failure = {}};
}

/// What the transport hands back when its own deadline ended the request.
inline port::HttpTransportResponse localTimeout() {
    return {.statusCode = 408,
            .reason = {},
            .headers = {},
            .body = "Request timed out after 5000 ms",
            .timedOut = true,
            .failure = "no answer within 5 seconds"};
}

/// A transport factory that hands out transports playing `script` and records the
/// configuration of every transport asked for.
inline TransportFactory scriptedTransportFactory(std::shared_ptr<FakeHttpTransport::Script> script,
                                                 std::vector<config::ClientConfig>& configs) {
    return [script, &configs](const config::ClientConfig& config, std::ostream&) {
        configs.push_back(config);
        return std::make_unique<FakeHttpTransport>(script);
    };
}

}  // namespace velmora::velm::application::testing
