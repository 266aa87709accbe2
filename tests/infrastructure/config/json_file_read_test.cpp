#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "config/support/config_sandbox.hpp"
#ifndef _WIN32
#include "config/support/unprivileged_child.hpp"
#endif
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using nlohmann::json;
using testing::ConfigSandbox;

std::string readFailure(const std::filesystem::path& file,
                        DocumentSensitivity sensitivity = DocumentSensitivity::ordinary) {
    try {
        readJsonFile(file, json::object(), sensitivity);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(ReadJsonFile, MissingFileYieldsTheFallbackAndCreatesNothing) {
    ConfigSandbox sandbox;
    const json fallback = {{"activeProfile", nullptr}, {"profiles", json::array()}};
    EXPECT_EQ(readJsonFile(sandbox.profilesFile(), fallback), fallback);
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));
}

TEST(ReadJsonFile, ReturnsValuesOfAnyTypeUnchanged) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "[1, \"z\\u00e9\", null]\n");
    EXPECT_EQ(readJsonFile(sandbox.profilesFile(), json::object()), json::parse("[1,\"zé\",null]"));
    sandbox.writeFile(sandbox.profilesFile(), "  42  ");
    EXPECT_EQ(readJsonFile(sandbox.profilesFile(), json::object()), json(42));
}

struct MalformedCase {
    const char* name;
    std::string content;
    const char* parserText;  // part of the JSON parser's own message
};

class ReadJsonFileMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ReadJsonFileMalformed, ReportsThePathAndTheParserMessage) {
    ConfigSandbox sandbox;
    const MalformedCase& c = GetParam();
    sandbox.writeFile(sandbox.profilesFile(), c.content);
    const std::string message = readFailure(sandbox.profilesFile());
    const std::string prefix = "invalid Velm configuration in " + sandbox.profilesFile().string() +
                               ": [json.exception.parse_error.";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find(c.parserText), std::string::npos) << message;
    EXPECT_EQ(testing::readFile(sandbox.profilesFile()), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadJsonFileMalformed,
    ::testing::Values(MalformedCase{"Empty", "", "unexpected end of input"},
                      MalformedCase{"WhitespaceOnly", " \n\t\n", "unexpected end of input"},
                      MalformedCase{"Truncated", "{\"profiles\": [", "unexpected end of input"},
                      MalformedCase{"Comment", "// note\n{}", "invalid literal"},
                      MalformedCase{"TrailingValue", "{} {}", "expected end of input"},
                      MalformedCase{"SingleQuotes", "{'a': 1}", "invalid literal"},
                      MalformedCase{"InvalidUtf8InString", "{\"a\": \"\xff\"}",
                                    "ill-formed UTF-8 byte"},
                      MalformedCase{"InvalidUtf8Outside", "\xef\xbb", "invalid BOM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadJsonFile, DirectoryInPlaceOfTheFileCannotBeRead) {
    ConfigSandbox sandbox;
    std::filesystem::create_directories(sandbox.profilesFile());
    EXPECT_EQ(readFailure(sandbox.profilesFile()),
              "cannot read Velm configuration: " + sandbox.profilesFile().string());
}

TEST(ReadJsonFile, FifoInPlaceOfTheFileFailsWithoutBlocking) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file systems have no FIFOs";
#else
    ConfigSandbox sandbox;
    std::filesystem::create_directories(sandbox.directory());
    ASSERT_EQ(::mkfifo(sandbox.profilesFile().c_str(), 0600), 0);
    EXPECT_EQ(readFailure(sandbox.profilesFile()),
              "cannot read Velm configuration: " + sandbox.profilesFile().string());
#endif
}

TEST(ReadJsonFile, FileWithoutReadPermissionCannotBeRead) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX file modes; the roaming profile directory is private on Windows";
#else
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{}");
    std::filesystem::permissions(sandbox.root.path(), std::filesystem::perms::all);
    std::filesystem::permissions(sandbox.profilesFile(), std::filesystem::perms::none);
    const std::filesystem::path file = sandbox.profilesFile();
    EXPECT_EQ(testing::failureInUnprivilegedChild([&] { readJsonFile(file, json::object()); }),
              "cannot read Velm configuration: " + file.string());
#endif
}

TEST(ReadJsonFile, StatusFailureOtherThanNotFoundNamesExistsAndThePath) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a symbolic link loop, which Windows makes only with a privilege";
#else
    ConfigSandbox sandbox;
    std::filesystem::create_directories(sandbox.directory());
    std::filesystem::create_symlink("profiles.json", sandbox.profilesFile());  // a loop
    try {
        readJsonFile(sandbox.profilesFile(), json::object());
        FAIL() << "expected a file-system error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.path1(), sandbox.profilesFile());
        EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos) << error.what();
    }
#endif
}

TEST(ReadJsonFile, SecretDocumentsNeverQuoteTheirContent) {
    ConfigSandbox sandbox;
    const std::string secret = "tok-3f9a\xff-secret";
    for (const std::string& content :
         {"{\"default\": \"" + secret + "\"}", "{\"default\": \"" + secret,
          "{\"default\": \"" + secret + "\n\"}", std::string("{\"default\": tok-3f9a-secret}"),
          std::string("{\"default\": 1e99999}")}) {
        sandbox.writeFile(sandbox.credentialsFile(), content);
        const std::string quoted = readFailure(sandbox.credentialsFile());
        const std::string withheld =
            readFailure(sandbox.credentialsFile(), DocumentSensitivity::secret);
        EXPECT_EQ(withheld.rfind("invalid Velm configuration in " +
                                     sandbox.credentialsFile().string() + ": [json.exception.",
                                 0),
                  0u)
            << withheld;
        EXPECT_EQ(withheld.find("3f9a"), std::string::npos) << withheld;
        EXPECT_EQ(withheld.find("99999"), std::string::npos) << withheld;
        // The ordinary form keeps the parser's message whole, quotation included.
        EXPECT_GT(quoted.size(), withheld.size()) << quoted;
    }
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
