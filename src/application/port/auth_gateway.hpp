#pragma once

#include <string>

#include "records/api_result.hpp"
#include "records/auth.hpp"

namespace velmora::velm::application::port {

/// Users and sign-in.
class AuthGateway {
  public:
    virtual ~AuthGateway() = default;

    virtual records::ApiResult<records::AuthSession> login(const std::string& email,
                                                           const std::string& password) = 0;
    virtual records::ApiResult<records::BrowserLoginChallenge> requestBrowserLogin(
        const std::string& state, const std::string& codeChallenge) = 0;
    virtual records::ApiResult<records::BrowserLoginPollResult> pollBrowserLogin(
        const records::BrowserLoginTokenRequest& request) = 0;
    virtual records::ApiResult<records::AuthSession> signup(
        const records::SignupRequest& request) = 0;
    virtual records::ApiResult<records::User> getCurrentUser() = 0;
};

}  // namespace velmora::velm::application::port
