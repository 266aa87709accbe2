#include "application/browser_login_secrets.hpp"

#include <array>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace velmora::velm::application {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t kSecretBytes = 32;

void wipe(std::string& text) {
    if (!text.empty()) {
        OPENSSL_cleanse(text.data(), text.size());
    }
}

/// Keeps the raw random bytes no longer than needed.
class SecretBuffer {
  public:
    SecretBuffer() { clear(); }
    ~SecretBuffer() { clear(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    void clear() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    std::span<unsigned char> bytes() { return bytes_; }

  private:
    std::array<unsigned char, kSecretBytes> bytes_{};
};

std::string drawEncoded(const RandomFill& fill, SecretBuffer& buffer) {
    buffer.clear();
    if (!fill(buffer.bytes())) {
        throw std::runtime_error("cannot generate Velm browser login secrets");
    }
    return encodeBase64Url(buffer.bytes());
}

}  // namespace

BrowserLoginSecrets::~BrowserLoginSecrets() {
    wipe(state);
    wipe(codeVerifier);
    wipe(codeChallenge);
}

bool fillSecureRandom(std::span<unsigned char> buffer) {
    return RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) == 1;
}

std::string encodeBase64Url(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = (bytes[i] << 16U) | (bytes[i + 1] << 8U) | bytes[i + 2];
        out.push_back(kAlphabet[(group >> 18U) & 63U]);
        out.push_back(kAlphabet[(group >> 12U) & 63U]);
        out.push_back(kAlphabet[(group >> 6U) & 63U]);
        out.push_back(kAlphabet[group & 63U]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned group = bytes[i] << 16U;
        out.push_back(kAlphabet[(group >> 18U) & 63U]);
        out.push_back(kAlphabet[(group >> 12U) & 63U]);
    } else if (rest == 2) {
        const unsigned group = (bytes[i] << 16U) | (bytes[i + 1] << 8U);
        out.push_back(kAlphabet[(group >> 18U) & 63U]);
        out.push_back(kAlphabet[(group >> 12U) & 63U]);
        out.push_back(kAlphabet[(group >> 6U) & 63U]);
    }
    return out;
}

std::string deriveCodeChallenge(std::string_view codeVerifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(codeVerifier.data()), codeVerifier.size(),
           digest.data());
    std::string challenge = encodeBase64Url(digest);
    OPENSSL_cleanse(digest.data(), digest.size());
    return challenge;
}

BrowserLoginSecrets generateBrowserLoginSecrets(const RandomFill& fill) {
    SecretBuffer buffer;
    BrowserLoginSecrets secrets;
    secrets.state = drawEncoded(fill, buffer);
    secrets.codeVerifier = drawEncoded(fill, buffer);
    secrets.codeChallenge = deriveCodeChallenge(secrets.codeVerifier);
    return secrets;
}

}  // namespace velmora::velm::application
