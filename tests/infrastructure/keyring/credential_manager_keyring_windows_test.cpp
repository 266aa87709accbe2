#include "infrastructure/keyring/credential_manager_keyring.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmora::velm::infrastructure::keyring {
namespace {

using application::port::KeyringEntry;
using application::port::KeyringUnavailable;

// Names of their own, so that a run never meets a credential of another.
const KeyringEntry kEntry{"velm-test Ünïcode profile", "https://api.velmora.test"};

class CredentialManagerKeyringTest : public ::testing::Test {
  protected:
    void SetUp() override { keyring.removeToken(kEntry.profileName); }
    void TearDown() override { keyring.removeToken(kEntry.profileName); }

    CredentialManagerKeyring keyring;
};

TEST_F(CredentialManagerKeyringTest, KeepsReplacesAndRemovesTheTokenOfAProfile) {
    EXPECT_EQ(keyring.loadToken(kEntry), std::nullopt);
    keyring.saveToken(kEntry, "tok-first");
    keyring.saveToken(kEntry, "tok-second");
    EXPECT_EQ(keyring.loadToken(kEntry), "tok-second");
    // Another server's profile of the same name never gets this token.
    EXPECT_EQ(keyring.loadToken({kEntry.profileName, "https://api.other.test"}), std::nullopt);
    keyring.removeToken(kEntry.profileName);
    EXPECT_EQ(keyring.loadToken(kEntry), std::nullopt);
    // Removing what is not there is not an error.
    keyring.removeToken(kEntry.profileName);
}

TEST_F(CredentialManagerKeyringTest, ATokenOverTheLimitIsRefusedBeforeTheCall) {
    const std::string longest(CredentialManagerKeyring::kMaxTokenBytes, 'a');
    keyring.saveToken(kEntry, longest);
    EXPECT_EQ(keyring.loadToken(kEntry), longest);

    try {
        keyring.saveToken(kEntry, longest + "b");
        ADD_FAILURE() << "a 2561-byte token was stored";
    } catch (const KeyringUnavailable& refused) {
        EXPECT_STREQ(refused.what(),
                     "the token is 2561 bytes long, more than the 2560 the Windows Credential "
                     "Manager keeps");
    }
    EXPECT_EQ(keyring.loadToken(kEntry), longest);
}

}  // namespace
}  // namespace velmora::velm::infrastructure::keyring
