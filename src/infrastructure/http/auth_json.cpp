#include "infrastructure/http/auth_json.hpp"

#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

using namespace records;

User decodeUser(const json& value) {
    return User{
        .id = readText(value, "id"),
        .name = readText(value, "name"),
        .email = readText(value, "email"),
        .handle = readText(value, "handle"),
    };
}

AuthSession decodeAuthSession(const json& value) {
    return AuthSession{
        .user = decodeUser(value),
        .accessToken = readText(value, "velmora-token"),
    };
}

BrowserLoginChallenge decodeBrowserLoginChallenge(const json& value) {
    BrowserLoginChallenge challenge;
    challenge.authorizationCode = readText(value, "authorizationCode");
    challenge.state = readText(value, "state");
    challenge.expiresInSeconds = readNumber<std::int32_t>(value, "expiresInSeconds", 0);
    challenge.pollIntervalSeconds = readNumber<std::int32_t>(value, "pollIntervalSeconds", 1);
    return challenge;
}

BrowserLoginPollResult decodeBrowserLoginPollResult(const json& value) {
    if (readText(value, "status") == "pending") {
        return BrowserLoginPollResult{.pending = true, .session = std::nullopt};
    }
    return BrowserLoginPollResult{.pending = false, .session = decodeAuthSession(value)};
}

json encodeSignupRequest(const SignupRequest& request) {
    return json{
        {"email", request.email},
        {"handle", request.handle},
        {"name", request.name},
        {"password", request.password},
    };
}

json encodeBrowserLoginTokenRequest(const BrowserLoginTokenRequest& request) {
    return json{
        {"authorizationCode", request.authorizationCode},
        {"codeVerifier", request.codeVerifier},
        {"state", request.state},
    };
}

}  // namespace velmora::velm::infrastructure::http
