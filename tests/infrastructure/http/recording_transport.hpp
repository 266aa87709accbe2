#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/port/http_transport.hpp"

namespace velmora::velm::infrastructure::http::testing {

namespace port = application::port;

/// The replies a test expects to be asked for, and the requests that were sent. Shared between
/// the test and the transport, which the gateway owns.
struct TransportScript {
    std::deque<port::HttpTransportResponse> replies;
    std::vector<port::HttpTransportRequest> requests;

    void reply(int status, std::string body) {
        port::HttpTransportResponse response;
        response.statusCode = status;
        response.body = std::move(body);
        replies.push_back(std::move(response));
    }

    /// Fails the test when a stubbed reply was never asked for.
    void verify() const {
        EXPECT_TRUE(replies.empty()) << replies.size() << " stubbed replies were never used";
    }
};

class RecordingTransport final : public port::HttpTransport {
  public:
    explicit RecordingTransport(std::shared_ptr<TransportScript> script)
        : script_(std::move(script)) {}

    port::HttpTransportResponse send(const port::HttpTransportRequest& request) override {
        script_->requests.push_back(request);
        if (script_->replies.empty()) {
            ADD_FAILURE() << "unexpected request to " << request.path;
            throw std::logic_error("no stubbed reply for " + request.path);
        }
        port::HttpTransportResponse response = std::move(script_->replies.front());
        script_->replies.pop_front();
        return response;
    }

  private:
    std::shared_ptr<TransportScript> script_;
};

}  // namespace velmora::velm::infrastructure::http::testing
