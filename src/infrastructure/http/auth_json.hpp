#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/auth.hpp"

namespace velmora::velm::infrastructure::http {

application::port::User decodeUser(const nlohmann::json& value);
/// The user from the top level and the token from its "velmora-token" member (possibly empty).
application::port::AuthSession decodeAuthSession(const nlohmann::json& value);
application::port::BrowserLoginChallenge decodeBrowserLoginChallenge(const nlohmann::json& value);
application::port::BrowserLoginPollResult decodeBrowserLoginPollResult(const nlohmann::json& value);

nlohmann::json encodeSignupRequest(const application::port::SignupRequest& request);
nlohmann::json encodeBrowserLoginTokenRequest(
    const application::port::BrowserLoginTokenRequest& request);

}  // namespace velmora::velm::infrastructure::http
