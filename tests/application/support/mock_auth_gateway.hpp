/*
 * Stands in for the sign-in service, so tests choose the replies to password login, browser login
 * and signup. MockGateways can take it as a family because it derives from AuthGateway.
 */
#pragma once

#include <gmock/gmock.h>

#include "application/port/auth_gateway.hpp"

namespace velmora::velm::application::testing {

using namespace velmora::velm::application::port;
using namespace records;

class MockAuthGateway : public AuthGateway {
  public:
    // Out of line, so the mock's vtable and mocked operations are compiled once.
    MockAuthGateway();
    ~MockAuthGateway() override;

    MOCK_METHOD(ApiResult<AuthSession>, login, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(ApiResult<BrowserLoginChallenge>, requestBrowserLogin,
                (const std::string&, const std::string&), (override));
    // A browser login may poll repeatedly; chained WillOnce actions can give each poll its own
    // reply.
    MOCK_METHOD(ApiResult<BrowserLoginPollResult>, pollBrowserLogin,
                (const BrowserLoginTokenRequest&), (override));
    MOCK_METHOD(ApiResult<AuthSession>, signup, (const SignupRequest&), (override));
    MOCK_METHOD(ApiResult<User>, getCurrentUser, (), (override));
};

}  // namespace velmora::velm::application::testing
