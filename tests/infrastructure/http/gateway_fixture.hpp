#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/http/http_gateway_families.hpp"
#include "infrastructure/http/http_velmora_gateway.hpp"
#include "recording_transport.hpp"

namespace velmora::velm::infrastructure::http::testing {

/// A gateway over a recording transport; every stubbed reply must be used by the end of a test.
class GatewayTest : public ::testing::Test {
  protected:
    void TearDown() override { script->verify(); }

    std::shared_ptr<TransportScript> script = std::make_shared<TransportScript>();
    HttpVelmoraGateway gateway{std::make_unique<RecordingTransport>(script)};
};

inline std::map<std::string, std::string> jsonHeaders(bool withBody) {
    std::map<std::string, std::string> headers{{"Accept", "application/json"}};
    if (withBody) {
        headers.emplace("Content-Type", "application/json");
    }
    return headers;
}

}  // namespace velmora::velm::infrastructure::http::testing
