#include "infrastructure/keyring/credential_manager_keyring.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmora::velm::infrastructure::keyring {
namespace {

using application::port::KeyringEntry;
using application::port::KeyringUnavailable;

// ctest runs each test in a process of its own, side by side, against the one Credential
// Manager: a test that removed the credential another was writing made that one fail (under
// wine with "error 1018", its key deleted beneath it). Each test names a profile of its own.
std::string profileOfThisTest() {
    return std::string("velm-test Ünïcode profile ") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class CredentialManagerKeyringTest : public ::testing::Test {
  protected:
    void SetUp() override { keyring.removeToken(entry.profileName); }
    void TearDown() override { keyring.removeToken(entry.profileName); }

    const KeyringEntry entry{profileOfThisTest(), "https://api.velmora.test"};
    CredentialManagerKeyring keyring;
};

TEST_F(CredentialManagerKeyringTest, KeepsReplacesAndRemovesTheTokenOfAProfile) {
    EXPECT_EQ(keyring.loadToken(entry), std::nullopt);
    keyring.saveToken(entry, "tok-first");
    keyring.saveToken(entry, "tok-second");
    EXPECT_EQ(keyring.loadToken(entry), "tok-second");
    // Another server's profile of the same name never gets this token.
    EXPECT_EQ(keyring.loadToken({entry.profileName, "https://api.other.test"}), std::nullopt);
    keyring.removeToken(entry.profileName);
    EXPECT_EQ(keyring.loadToken(entry), std::nullopt);
    // Removing what is not there is not an error.
    keyring.removeToken(entry.profileName);
}

TEST_F(CredentialManagerKeyringTest, ATokenOverTheLimitIsRefusedBeforeTheCall) {
    const std::string longest(CredentialManagerKeyring::kMaxTokenBytes, 'a');
    keyring.saveToken(entry, longest);
    EXPECT_EQ(keyring.loadToken(entry), longest);

    try {
        keyring.saveToken(entry, longest + "b");
        ADD_FAILURE() << "a 2561-byte token was stored";
    } catch (const KeyringUnavailable& refused) {
        EXPECT_STREQ(refused.what(),
                     "the token is 2561 bytes long, more than the 2560 the Windows Credential "
                     "Manager keeps");
    }
    EXPECT_EQ(keyring.loadToken(entry), longest);
}

}  // namespace
}  // namespace velmora::velm::infrastructure::keyring
