#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::velm::records {

struct User {
    std::string id;
    std::string name;
    std::string email;
    std::string handle;

    bool operator==(const User&) const = default;
};

struct AuthSession {
    User user;
    /// Never empty: a sign-in reply without a token is refused by the gateway.
    std::string accessToken;

    bool operator==(const AuthSession&) const = default;
};

struct BrowserLoginChallenge {
    std::string authorizationCode;
    std::string state;
    std::int32_t expiresInSeconds = 0;
    std::int32_t pollIntervalSeconds = 1;

    bool operator==(const BrowserLoginChallenge&) const = default;
};

struct BrowserLoginPollResult {
    bool pending = false;
    /// Present exactly when the login is no longer pending.
    std::optional<AuthSession> session;

    bool operator==(const BrowserLoginPollResult&) const = default;
};

struct SignupRequest {
    std::string name;
    std::string email;
    std::string handle;
    std::string password;

    bool operator==(const SignupRequest&) const = default;
};

struct BrowserLoginTokenRequest {
    std::string authorizationCode;
    std::string codeVerifier;
    std::string state;

    bool operator==(const BrowserLoginTokenRequest&) const = default;
};

}  // namespace velmora::velm::records
