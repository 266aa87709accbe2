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
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    std::optional<std::string> expected;  // absent: the lookup fails
};

class ConfigurationDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(ConfigurationDirectoryTest, FollowsTheXdgRule) {
    const DirectoryCase& c = GetParam();
    testing::ScopedEnvironment environment;
    environment.assign("XDG_CONFIG_HOME", c.xdgConfigHome);
    environment.assign("HOME", c.home);
    if (c.expected) {
        EXPECT_EQ(configurationDirectory(), std::filesystem::path(*c.expected));
    } else {
        try {
            configurationDirectory();
            FAIL() << "expected a runtime error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "XDG_CONFIG_HOME or HOME is required for Velm configuration");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationDirectoryTest,
    ::testing::Values(DirectoryCase{"XdgWins", "/x/conf", "/home/u", "/x/conf/Velm"},
                      DirectoryCase{"XdgAlone", "/x/conf", std::nullopt, "/x/conf/Velm"},
                      DirectoryCase{"HomeFallback", std::nullopt, "/home/u",
                                    "/home/u/.config/Velm"},
                      DirectoryCase{"EmptyXdgCountsAsUnset", "", "/home/u", "/home/u/.config/Velm"},
                      DirectoryCase{"ValuesTakenAsTheyAre", " /x ", std::nullopt, " /x /Velm"},
                      DirectoryCase{"Neither", std::nullopt, std::nullopt, std::nullopt},
                      DirectoryCase{"BothEmpty", "", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigurationDirectory, CreatesNothing) {
    testing::ScopedEnvironment environment;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / "velm-config-directory-never-created";
    environment.set("XDG_CONFIG_HOME", base.string());
    EXPECT_EQ(configurationDirectory(), base / "Velm");
    EXPECT_FALSE(std::filesystem::exists(base));
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
