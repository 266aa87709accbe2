/*
 * Lets a test script the reply to a generic API call by matching the HTTP transport request it
 * receives.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/api_call_gateway.hpp"

namespace velmora::velm::application::testing {

class MockApiCallGateway : public port::ApiCallGateway {
  public:
    MOCK_METHOD(port::ApiCallResult, call, (const port::HttpTransportRequest&), (override));
};

}  // namespace velmora::velm::application::testing
