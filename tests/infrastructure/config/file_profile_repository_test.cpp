#include "infrastructure/config/file_profile_repository.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "config/support/config_sandbox.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using records::Profile;
using testing::ConfigSandbox;
using testing::readFile;

class FileProfileRepositoryTest : public ::testing::Test {
  protected:
    std::string failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    }

    ConfigSandbox sandbox;
    FileProfileRepository repository;  // built after the sandbox, so it uses its directory
};

TEST_F(FileProfileRepositoryTest, DefaultLocationIsProfilesJsonInTheConfigurationDirectory) {
    EXPECT_EQ(repository.file(), sandbox.profilesFile());
}

TEST_F(FileProfileRepositoryTest, WithoutAFileThereIsNothingAndNothingIsCreated) {
    EXPECT_TRUE(repository.listProfiles().empty());
    EXPECT_EQ(repository.findProfile("default"), std::nullopt);
    EXPECT_EQ(repository.activeProfileName(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));
}

TEST_F(FileProfileRepositoryTest, SavedProfileHasTheDocumentedLayout) {
    repository.saveProfile({"work", "https://api.example:8443", std::nullopt});
    EXPECT_EQ(readFile(sandbox.profilesFile()),
              "{\n"
              "  \"activeProfile\": null,\n"
              "  \"profiles\": [\n"
              "    {\n"
              "      \"name\": \"work\",\n"
              "      \"serverUrl\": \"https://api.example:8443\",\n"
              "      \"workspaceId\": null\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

TEST_F(FileProfileRepositoryTest, AKeyringTokenIsTheOneAdditionToAProfile) {
    repository.saveProfile({"work", "https://a", std::nullopt, records::TokenStore::Keyring});
    EXPECT_EQ(readFile(sandbox.profilesFile()),
              "{\n"
              "  \"activeProfile\": null,\n"
              "  \"profiles\": [\n"
              "    {\n"
              "      \"name\": \"work\",\n"
              "      \"serverUrl\": \"https://a\",\n"
              "      \"tokenStore\": \"keyring\",\n"
              "      \"workspaceId\": null\n"
              "    }\n"
              "  ]\n"
              "}\n");
    EXPECT_EQ(repository.findProfile("work")->tokenStore, records::TokenStore::Keyring);
    // Back in the file, the profile is written exactly as before the keyring existed.
    repository.saveProfile({"work", "https://a", std::nullopt, records::TokenStore::File});
    EXPECT_FALSE(nlohmann::json::parse(readFile(sandbox.profilesFile()))["profiles"][0].contains(
        "tokenStore"));
}

TEST_F(FileProfileRepositoryTest, TheTokenStoreIsReadAsWrittenAndAnUnknownOneIsRefused) {
    sandbox.writeFile(sandbox.profilesFile(), R"({"profiles": [
        {"name": "old", "serverUrl": "https://a"},
        {"name": "null", "serverUrl": "https://a", "tokenStore": null},
        {"name": "kept", "serverUrl": "https://a", "tokenStore": "keyring"}]})");
    const auto profiles = repository.listProfiles();
    ASSERT_EQ(profiles.size(), 3U);
    EXPECT_EQ(profiles[0].tokenStore, records::TokenStore::File);
    EXPECT_EQ(profiles[1].tokenStore, records::TokenStore::File);
    EXPECT_EQ(profiles[2].tokenStore, records::TokenStore::Keyring);

    // Read as the file, a store from a later version would report the profile signed out.
    sandbox.writeFile(sandbox.profilesFile(), R"({"profiles": [
        {"name": "new", "serverUrl": "https://a", "tokenStore": "vault"}]})");
    EXPECT_EQ(failureOf([&] { repository.listProfiles(); }),
              "profile new keeps its token in a store this version of velm does not know");
}

TEST_F(FileProfileRepositoryTest, SaveAppendsNewAndReplacesExistingInPlace) {
    repository.saveProfile({"b", "https://b", std::nullopt});
    repository.saveProfile({"a", "https://a", std::nullopt});
    repository.saveProfile({"b", "https://b2", "ws-1"});
    const std::vector<Profile> expected{{"b", "https://b2", "ws-1"}, {"a", "https://a", {}}};
    EXPECT_EQ(repository.listProfiles(), expected);
    EXPECT_EQ(repository.findProfile("b"), expected[0]);
}

TEST_F(FileProfileRepositoryTest, UnknownKeysSurviveARewrite) {
    sandbox.writeFile(sandbox.profilesFile(),
                      R"({"note": "hand", "activeProfile": "a", "profiles": [
                          {"name": "a", "serverUrl": "https://a", "color": "red"},
                          {"name": "b", "serverUrl": "https://b", "color": "blue"}]})");
    repository.saveProfile({"a", "https://a2", std::nullopt});
    const auto document = nlohmann::json::parse(readFile(sandbox.profilesFile()));
    EXPECT_EQ(document["note"], "hand");
    EXPECT_FALSE(document["profiles"][0].contains("color"));
    EXPECT_EQ(document["profiles"][1]["color"], "blue");
}

TEST_F(FileProfileRepositoryTest, DuplicateNamesFindAndReplaceTheFirstAndDeleteAll) {
    const std::string handWritten = R"({"activeProfile": null, "profiles": [
        {"name": "dup", "serverUrl": "https://first"},
        {"name": "other", "serverUrl": "https://other"},
        {"name": "dup", "serverUrl": "https://second"}]})";
    sandbox.writeFile(sandbox.profilesFile(), handWritten);
    EXPECT_EQ(repository.listProfiles().size(), 3u);
    EXPECT_EQ(repository.findProfile("dup")->serverUrl, "https://first");

    repository.saveProfile({"dup", "https://replaced", std::nullopt});
    const auto profiles = repository.listProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].serverUrl, "https://replaced");
    EXPECT_EQ(profiles[2].serverUrl, "https://second");

    repository.deleteProfile("dup");
    EXPECT_EQ(repository.listProfiles(),
              (std::vector<Profile>{{"other", "https://other", std::nullopt}}));
}

TEST_F(FileProfileRepositoryTest, DeletingTheActiveProfileActivatesTheFirstRemaining) {
    for (const char* name : {"one", "two", "three"}) {
        repository.saveProfile({name, "https://x", std::nullopt});
    }
    repository.setActiveProfile("two");
    repository.deleteProfile("two");
    EXPECT_EQ(repository.activeProfileName(), "one");
    repository.deleteProfile("one");
    EXPECT_EQ(repository.activeProfileName(), "three");
    repository.deleteProfile("three");
    EXPECT_EQ(repository.activeProfileName(), std::nullopt);
    const auto document = nlohmann::json::parse(readFile(sandbox.profilesFile()));
    EXPECT_TRUE(document.at("activeProfile").is_null());
    EXPECT_EQ(document.at("profiles"), nlohmann::json::array());
}

TEST_F(FileProfileRepositoryTest, DeletingWithoutAnActiveProfileLeavesTheMarkerAsItWas) {
    for (const std::string& marker : {std::string(), std::string(R"("activeProfile": null, )")}) {
        sandbox.writeFile(sandbox.profilesFile(),
                          "{" + marker + R"("profiles": [{"name": "a", "serverUrl": "https://a"},
                                           {"name": "b", "serverUrl": "https://b"}]})");
        repository.deleteProfile("a");
        const auto document = nlohmann::json::parse(readFile(sandbox.profilesFile()));
        EXPECT_EQ(document.contains("activeProfile"), !marker.empty());
        EXPECT_EQ(repository.activeProfileName(), std::nullopt);
        EXPECT_EQ(repository.listProfiles().size(), 1u);
    }
}

TEST_F(FileProfileRepositoryTest, UnknownNamesAreRefusedAndNothingIsWritten) {
    EXPECT_EQ(failureOf([&] { repository.deleteProfile("ghost"); }), "profile not found: ghost");
    EXPECT_EQ(failureOf([&] { repository.setActiveProfile("ghost"); }), "profile not found: ghost");
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));

    repository.saveProfile({"Real", "https://r", std::nullopt});
    const std::string before = readFile(sandbox.profilesFile());
    EXPECT_EQ(failureOf([&] { repository.deleteProfile("real"); }), "profile not found: real");
    EXPECT_EQ(failureOf([&] { repository.setActiveProfile("Real "); }), "profile not found: Real ");
    EXPECT_EQ(readFile(sandbox.profilesFile()), before);
}

TEST_F(FileProfileRepositoryTest, SetActiveProfileMarksAnExistingProfile) {
    repository.saveProfile({"a", "https://a", std::nullopt});
    repository.saveProfile({"b", "https://b", std::nullopt});
    repository.setActiveProfile("b");
    EXPECT_EQ(repository.activeProfileName(), "b");
    EXPECT_EQ(repository.listProfiles().size(), 2u);
}

TEST_F(FileProfileRepositoryTest, ProfilesGivenAsAnObjectAreWalkedByMemberValue) {
    sandbox.writeFile(sandbox.profilesFile(),
                      R"({"profiles": {"x": {"name": "a", "serverUrl": "https://a"}}})");
    EXPECT_EQ(repository.listProfiles(), (std::vector<Profile>{{"a", "https://a", std::nullopt}}));
}

struct MalformedDocument {
    const char* name;
    std::string content;
    std::string listMessage;    // part of the message of listProfiles and findProfile; "" for none
    std::string activeMessage;  // part of the message of activeProfileName; "" for none
    bool changesRefused;        // saveProfile and deleteProfile fail and write nothing
};

class MalformedProfilesDocument : public FileProfileRepositoryTest,
                                  public ::testing::WithParamInterface<MalformedDocument> {};

// Damage is reported with the configuration message or the JSON library's own message, and a
// refused change leaves the file byte for byte as it was.
TEST_P(MalformedProfilesDocument, IsReportedAndLeftUnchanged) {
    const MalformedDocument& c = GetParam();
    sandbox.writeFile(sandbox.profilesFile(), c.content);
    const auto expectOutcome = [&](const std::function<void()>& action,
                                   const std::string& expected) {
        const std::string message = failureOf(action);
        if (expected.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(expected), std::string::npos)
                << "message: " << message << "\nexpected: " << expected;
        }
    };
    expectOutcome([&] { repository.listProfiles(); }, c.listMessage);
    expectOutcome([&] { repository.findProfile("a"); }, c.listMessage);
    expectOutcome([&] { repository.activeProfileName(); }, c.activeMessage);
    if (c.changesRefused) {
        EXPECT_NE(failureOf([&] { repository.saveProfile({"a", "https://a", std::nullopt}); }), "");
        EXPECT_NE(failureOf([&] { repository.deleteProfile("a"); }), "");
        EXPECT_NE(failureOf([&] { repository.setActiveProfile("a"); }), "");
        EXPECT_EQ(readFile(sandbox.profilesFile()), c.content);
    }
}

const std::string kInvalid = "invalid Velm configuration in ";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedProfilesDocument,
    ::testing::Values(
        MalformedDocument{"Empty", "", kInvalid, kInvalid, true},
        MalformedDocument{"WhitespaceOnly", "\n  \n", kInvalid, kInvalid, true},
        MalformedDocument{"InvalidJson", "{\"profiles\": [}", kInvalid, kInvalid, true},
        MalformedDocument{"InvalidUtf8", "{\"activeProfile\": \"\xc3\"}", kInvalid, kInvalid, true},
        MalformedDocument{"DocumentIsAnArray", "[]", "cannot use value() with array", "", true},
        MalformedDocument{"DocumentIsANumber", "7", "cannot use value() with number", "", true},
        MalformedDocument{"ElementIsANumber", R"({"profiles": [3]})", "cannot use at() with number",
                          "", true},
        MalformedDocument{"ProfilesIsAString", R"({"profiles": "a"})",
                          "cannot use at() with string", "", true},
        MalformedDocument{"NameIsANumber", R"({"profiles": [{"name": 1, "serverUrl": "s"}]})",
                          "type must be string, but is number", "", true},
        // A broken element of the same name is simply replaced or removed.
        MalformedDocument{"MissingServerUrl", R"({"profiles": [{"name": "a"}]})",
                          "key 'serverUrl' not found", "", false},
        MalformedDocument{"WorkspaceIsABoolean",
                          R"({"profiles": [{"name": "a", "serverUrl": "s", "workspaceId": true}]})",
                          "type must be string, but is boolean", "", false},
        MalformedDocument{"ActiveIsANumber",
                          R"({"activeProfile": 5, "profiles": [{"name": "b", "serverUrl": "s"}]})",
                          "", "type must be string, but is number", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileProfileRepositoryTest, BrokenElementOfTheSameNameIsRepairedBySaving) {
    sandbox.writeFile(sandbox.profilesFile(), R"({"profiles": [{"name": "a"}]})");
    repository.saveProfile({"a", "https://a", "ws"});
    EXPECT_EQ(repository.listProfiles(), (std::vector<Profile>{{"a", "https://a", "ws"}}));
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
