/*
 * Runs ProfileService over the file-backed repository and credential store inside a sandboxed
 * configuration directory, so the checks can compare both return values and the exact bytes left
 * on disk. The fixture is rebuilt for each test, and its sandbox also holds the environment
 * variables that steer URL and timeout checks. Refusals are matched by message through failureOf,
 * and several tests then look at the files again to prove that the refused call left them alone.
 */
#include "application/profile_service.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/file_credential_store.hpp"
#include "infrastructure/config/file_profile_repository.hpp"

namespace velmora::velm::application {
namespace {

using records::Profile;
using testing::readFile;

// Turns a thrown error into its message so that a refusal can be compared as text. An action that
// succeeds yields an empty string, which makes a missing refusal show up as a mismatch instead of
// passing silently.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// The service over the real file adapters in a private configuration directory.
class ProfileServiceTest : public ::testing::Test {
  protected:
    // Members are built in declaration order and destroyed in reverse, so the sandbox is in place
    // before either adapter exists and outlives both. The service has to stay last because it is
    // constructed from the two adapters.
    testing::ConfigSandbox sandbox;
    infrastructure::config::FileProfileRepository repository;
    infrastructure::config::FileCredentialStore credentials;
    ProfileService service{repository, credentials};
};

TEST_F(ProfileServiceTest, WithoutFilesNothingIsStoredAndTheFallbackNameIsReported) {
    EXPECT_TRUE(service.listProfiles().empty());
    EXPECT_EQ(service.activeProfileName(), std::nullopt);
    EXPECT_FALSE(service.profileExists("default"));
    // With no name given and no active profile, the lookup falls back to "default". That name
    // appears in the error although activeProfileName reports nothing.
    EXPECT_EQ(failureOf([&] { service.resolveProfile(std::nullopt); }),
              "profile not found: default");
    // Pure reads must not create the configuration directory.
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));
}

TEST_F(ProfileServiceTest, FirstCreatedProfileBecomesActiveAndStaysActive) {
    // The trailing slash is dropped while the port is kept, and a new profile starts without a
    // workspace.
    EXPECT_EQ(service.createProfile("first", "https://a.example:8443/"),
              (Profile{"first", "https://a.example:8443", std::nullopt}));
    service.createProfile("second", "https://b.example");
    EXPECT_EQ(service.activeProfileName(), "first");
    EXPECT_EQ(service.resolveProfile(std::nullopt).name, "first");
    EXPECT_EQ(service.resolveProfile("second").serverUrl, "https://b.example");
}

TEST_F(ProfileServiceTest, ListIsSortedByBytes) {
    for (const char* name : {"beta", "Zed", "alpha"}) {
        service.createProfile(name, "https://x");
    }
    std::vector<std::string> names;
    for (const Profile& profile : service.listProfiles()) {
        names.push_back(profile.name);
    }
    // Byte order puts upper case first: 'Z' is 0x5A and 'a' is 0x61, so "Zed" precedes "alpha".
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "alpha", "beta"}));
    EXPECT_EQ(repository.listProfiles().front().name, "beta");  // the file keeps its order
}

TEST_F(ProfileServiceTest, CreateRefusesBadInputAndWritesNothing) {
    EXPECT_EQ(failureOf([&] { service.createProfile("", "https://a"); }),
              "profile name cannot be empty");
    EXPECT_EQ(failureOf([&] { service.createProfile("p", "http://a"); }),
              "Velmora server URL must use HTTPS");
    EXPECT_EQ(failureOf([&] { service.createProfile("p", "https://a/path"); }),
              "Velmora server URL must contain only scheme and authority");
    // The profile itself is valid here. The timeout of 0 lies outside 1 to 300 and is enough to
    // stop the creation before anything is written.
    sandbox.environment.set("VELMORA_HTTP_TIMEOUT_SECONDS", "0");
    EXPECT_EQ(failureOf([&] { service.createProfile("p", "https://a"); }),
              "VELMORA_HTTP_TIMEOUT_SECONDS must be between 1 and 300");
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));

    sandbox.environment.unset("VELMORA_HTTP_TIMEOUT_SECONDS");
    service.createProfile("p", "https://a");
    const std::string before = readFile(sandbox.profilesFile());
    // The URL differs from the stored one, so unchanged bytes prove that the existing entry was
    // not overwritten.
    EXPECT_EQ(failureOf([&] { service.createProfile("p", "https://b"); }),
              "profile already exists: p");
    EXPECT_EQ(readFile(sandbox.profilesFile()), before);
}

TEST_F(ProfileServiceTest, PlainHttpNeedsTheInsecureVariable) {
    for (const char* value : {"true", "1"}) {
        sandbox.environment.set("VELMORA_ALLOW_INSECURE_HTTP", value);
        // Both rounds share one service, so the value is added to the name to avoid the duplicate
        // refusal.
        const std::string name = std::string("local-") + value;
        EXPECT_EQ(service.createProfile(name, "http://localhost:8080/").serverUrl,
                  "http://localhost:8080");
    }
    // Setting the variable is not enough; the value "false" keeps plain HTTP refused.
    sandbox.environment.set("VELMORA_ALLOW_INSECURE_HTTP", "false");
    EXPECT_EQ(failureOf([&] { service.createProfile("x", "http://localhost"); }),
              "Velmora server URL must use HTTPS");
}

TEST_F(ProfileServiceTest, DeleteRemovesTheProfileAndItsTokenAndMovesTheActiveMarker) {
    service.createProfile("a", "https://a");
    service.createProfile("b", "https://b");
    service.createProfile("c", "https://c");
    service.saveAccessToken("a", "tok-a");
    service.saveAccessToken("b", "tok-b");
    service.deleteProfile("a");
    EXPECT_FALSE(service.profileExists("a"));
    // "a" was active as the first profile created. Once it is gone the marker lands on "b", not on
    // "c".
    EXPECT_EQ(service.activeProfileName(), "b");
    EXPECT_EQ(credentials.loadToken("a"), std::nullopt);
    EXPECT_EQ(credentials.loadToken("b"), "tok-b");

    service.deleteProfile("c");  // no token stored: the credentials file is still rewritten
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{\n  \"b\": \"tok-b\"\n}\n");
    EXPECT_EQ(failureOf([&] { service.deleteProfile("c"); }), "profile not found: c");
}

TEST_F(ProfileServiceTest, DeleteWithoutATokenFileStillWritesTheCredentialsFile) {
    service.createProfile("a", "https://a");
    // No token was ever saved, yet deleting the profile leaves an empty JSON object behind.
    service.deleteProfile("a");
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{}\n");
}

TEST_F(ProfileServiceTest, UseProfileSwitchesOnlyToStoredProfiles) {
    service.createProfile("a", "https://a");
    service.createProfile("b", "https://b");
    service.useProfile("b");
    EXPECT_EQ(service.activeProfileName(), "b");
    // Names are matched with case, so "B" does not find "b", and the failed switch leaves the
    // active marker where it was.
    EXPECT_EQ(failureOf([&] { service.useProfile("B"); }), "profile not found: B");
    EXPECT_EQ(service.activeProfileName(), "b");
}

TEST_F(ProfileServiceTest, SetProfileWorkspaceReplacesTheWorkspace) {
    service.createProfile("a", "https://a");
    service.setProfileWorkspace("a", "ws-1");
    EXPECT_EQ(service.setProfileWorkspace("a", "ws-2"), (Profile{"a", "https://a", "ws-2"}));
    // Reading through the repository shows that the second workspace was stored, not just
    // returned, and that the URL survived the change.
    EXPECT_EQ(repository.findProfile("a"), (Profile{"a", "https://a", "ws-2"}));

    const std::string before = readFile(sandbox.profilesFile());
    EXPECT_EQ(failureOf([&] { service.setProfileWorkspace("ghost", "ws"); }),
              "profile not found: ghost");
    EXPECT_EQ(readFile(sandbox.profilesFile()), before);
}

TEST_F(ProfileServiceTest, TokensAreStoredUnderAnyNameAndEmptyOnesRefused) {
    // Saving a token does not check for a matching profile, since this name was never created. An
    // empty token is refused.
    service.saveAccessToken("no-such-profile", "tok");
    EXPECT_EQ(credentials.loadToken("no-such-profile"), "tok");
    EXPECT_EQ(failureOf([&] { service.saveAccessToken("p", ""); }), "access token cannot be empty");
    service.removeAccessToken("no-such-profile");
    EXPECT_EQ(credentials.loadToken("no-such-profile"), std::nullopt);
}

}  // namespace
}  // namespace velmora::velm::application
