#pragma once

#include <nlohmann/json.hpp>

#include "records/auth.hpp"

namespace velmora::velm::infrastructure::http {

records::User decodeUser(const nlohmann::json& value);
/// The user from the top level and the token from its "velmora-token" member (possibly empty).
records::AuthSession decodeAuthSession(const nlohmann::json& value);
records::BrowserLoginChallenge decodeBrowserLoginChallenge(const nlohmann::json& value);
records::BrowserLoginPollResult decodeBrowserLoginPollResult(const nlohmann::json& value);

nlohmann::json encodeSignupRequest(const records::SignupRequest& request);
nlohmann::json encodeBrowserLoginTokenRequest(const records::BrowserLoginTokenRequest& request);

}  // namespace velmora::velm::infrastructure::http
