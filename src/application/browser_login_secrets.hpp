#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::velm::application {

/// One-time proof-key values of a browser sign-in. Never printed, logged or stored.
struct BrowserLoginSecrets {
    std::string state;
    std::string codeVerifier;
    std::string codeChallenge;

    BrowserLoginSecrets() = default;
    BrowserLoginSecrets(const BrowserLoginSecrets&) = default;
    BrowserLoginSecrets& operator=(const BrowserLoginSecrets&) = default;
    ~BrowserLoginSecrets();
};

/// Fills the buffer with random bytes; returns false when the generator failed.
using RandomFill = std::function<bool(std::span<unsigned char>)>;

/// The cryptographically secure generator of the TLS library.
bool fillSecureRandom(std::span<unsigned char> buffer);

/// URL-safe base64 without padding.
std::string encodeBase64Url(std::span<const unsigned char> bytes);

/// The S256 challenge of a verifier: base64url of the SHA-256 digest of its ASCII bytes.
std::string deriveCodeChallenge(std::string_view codeVerifier);

/// Draws fresh state and verifier values (32 bytes each) and derives the challenge. Throws
/// std::runtime_error("cannot generate Velm browser login secrets") when a draw fails.
BrowserLoginSecrets generateBrowserLoginSecrets(const RandomFill& fill = fillSecureRandom);

}  // namespace velmora::velm::application
