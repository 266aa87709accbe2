#include "infrastructure/config/configuration_directory.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/scoped_environment.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

struct DirectoryCase {
    const char* name;
    std::optional<std::string> appData;
    std::optional<std::string> userProfile;
    std::optional<std::wstring> expected;  // absent: the lookup fails
};

class ConfigurationDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(ConfigurationDirectoryTest, FollowsTheRoamingApplicationDataRule) {
    const DirectoryCase& c = GetParam();
    testing::ScopedEnvironment environment;
    environment.assign("APPDATA", c.appData);
    environment.assign("USERPROFILE", c.userProfile);
    if (c.expected) {
        EXPECT_EQ(configurationDirectory().native(), *c.expected);
    } else {
        try {
            configurationDirectory();
            FAIL() << "expected a runtime error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "APPDATA or USERPROFILE is required for Velm configuration");
        }
    }
}

// Windows keeps no empty variables, so "unset" covers "empty" too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationDirectoryTest,
    ::testing::Values(DirectoryCase{"AppDataWins", "C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u",
                                    L"C:\\Users\\u\\AppData\\Roaming\\Velm"},
                      DirectoryCase{"AppDataAlone", "D:\\roam", std::nullopt, L"D:\\roam\\Velm"},
                      DirectoryCase{"UserProfileFallback", std::nullopt, "C:\\Users\\u",
                                    L"C:\\Users\\u\\AppData\\Roaming\\Velm"},
                      DirectoryCase{"ValuesTakenAsTheyAre", " D:\\x ", std::nullopt,
                                    L" D:\\x \\Velm"},
                      DirectoryCase{"Neither", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigurationDirectory, KeepsLettersOutsideTheAnsiCodePage) {
    testing::ScopedEnvironment environment;
    environment.unset("APPDATA");
    environment.unset("USERPROFILE");  // restored afterwards
    // Set through the wide environment, as Windows hands it to the program.
    const std::wstring profile = L"C:\\Users\\\u0416\u00e9\u4e2d";
    ASSERT_EQ(::_wputenv_s(L"USERPROFILE", profile.c_str()), 0);
    EXPECT_EQ(configurationDirectory().native(), profile + L"\\AppData\\Roaming\\Velm");
}

TEST(ConfigurationDirectory, CreatesNothing) {
    testing::ScopedEnvironment environment;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / "velm-config-directory-never-created";
    environment.set("APPDATA", base.string());
    EXPECT_EQ(configurationDirectory(), base / "Velm");
    EXPECT_FALSE(std::filesystem::exists(base));
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
