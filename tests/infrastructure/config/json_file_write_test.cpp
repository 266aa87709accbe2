#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <csignal>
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
using testing::readFile;

template <typename Action>
std::string failureOf(Action action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

#ifndef _WIN32
mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

#endif

std::filesystem::path temporaryOf(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

TEST(WriteJsonFile, CreatesTheDirectoryChainAndWritesTheCanonicalForm) {
    ConfigSandbox sandbox;
    json document;
    document["zeta"] = "ünïcode ✓";
    document["Alpha"] = json::array({1, json::object({{"b", true}, {"a", nullptr}})});
    document["empty"] = json::object();
    writeJsonFile(sandbox.profilesFile(), document);
    EXPECT_EQ(readFile(sandbox.profilesFile()),
              "{\n"
              "  \"Alpha\": [\n"
              "    1,\n"
              "    {\n"
              "      \"a\": null,\n"
              "      \"b\": true\n"
              "    }\n"
              "  ],\n"
              "  \"empty\": {},\n"
              "  \"zeta\": \"ünïcode ✓\"\n"
              "}\n");
    EXPECT_FALSE(std::filesystem::exists(temporaryOf(sandbox.profilesFile())));
}

TEST(WriteJsonFile, EmptyObjectIsBracesAndOneLineFeed) {
    ConfigSandbox sandbox;
    writeJsonFile(sandbox.credentialsFile(), json::object(), DocumentSensitivity::secret);
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{}\n");
}

TEST(WriteJsonFile, StaleTemporaryFileIsReplaced) {
    ConfigSandbox sandbox;
    sandbox.writeFile(temporaryOf(sandbox.profilesFile()), "stale, longer than the new content");
    sandbox.writeFile(sandbox.profilesFile(), "{\"old\": 1}\n");
    writeJsonFile(sandbox.profilesFile(), json{{"new", 2}});
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\n  \"new\": 2\n}\n");
    EXPECT_FALSE(std::filesystem::exists(temporaryOf(sandbox.profilesFile())));
}

TEST(WriteJsonFile, SymbolicLinkAtTheTemporaryPathIsNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows makes symbolic links only with a privilege; the temporary file is "
                    "replaced, never followed";
#else
    ConfigSandbox sandbox;
    const std::filesystem::path victim = sandbox.root.path() / "victim";
    sandbox.writeFile(victim, "untouched");
    std::filesystem::create_directories(sandbox.directory());
    std::filesystem::create_symlink(victim, temporaryOf(sandbox.credentialsFile()));
    writeJsonFile(sandbox.credentialsFile(), json{{"a", "b"}}, DocumentSensitivity::secret);
    EXPECT_EQ(readFile(victim), "untouched");
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{\n  \"a\": \"b\"\n}\n");
#endif
}

TEST(WriteJsonFile, ParentThatIsAFileNamesCreateDirectories) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.root.path() / "xdg", "not a directory");
    try {
        writeJsonFile(sandbox.profilesFile(), json::object());
        FAIL() << "expected a file-system error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.path1(), sandbox.directory());
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos);
    }
}

TEST(WriteJsonFile, DirectoryAtTheTargetNamesRenameAndKeepsTheTemporaryFile) {
    ConfigSandbox sandbox;
    std::filesystem::create_directories(sandbox.profilesFile() / "inside");
    try {
        writeJsonFile(sandbox.profilesFile(), json::object());
        FAIL() << "expected a file-system error";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.path1(), temporaryOf(sandbox.profilesFile()));
        EXPECT_EQ(error.path2(), sandbox.profilesFile());
        EXPECT_NE(std::string(error.what()).find("rename"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.profilesFile() / "inside"));
    EXPECT_EQ(readFile(temporaryOf(sandbox.profilesFile())), "{}\n");
}

TEST(WriteJsonFile, TemporaryPathThatCannotBeCreatedNamesTheTarget) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"kept\": true}\n");
    std::filesystem::create_directories(temporaryOf(sandbox.profilesFile()) / "blocker");
    EXPECT_EQ(failureOf([&] { writeJsonFile(sandbox.profilesFile(), json::object()); }),
              "cannot write Velm configuration: " + sandbox.profilesFile().string());
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\"kept\": true}\n");
}

TEST(WriteJsonFile, UnwritableDirectoryNamesTheTargetAndKeepsTheFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX directory modes";
#else
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"kept\": true}\n");
    std::filesystem::permissions(sandbox.root.path(), std::filesystem::perms::all);
    std::filesystem::permissions(sandbox.directory(), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec |
                                                          std::filesystem::perms::others_read |
                                                          std::filesystem::perms::others_exec);
    const std::filesystem::path file = sandbox.profilesFile();
    EXPECT_EQ(testing::failureInUnprivilegedChild([&] {
                  writeJsonFile(file, json{{"new", 1}});
              }),
              "cannot write Velm configuration: " + file.string());
    EXPECT_EQ(readFile(file), "{\"kept\": true}\n");
#endif
}

#ifndef _WIN32
// Holds the file-size limit down (and SIGXFSZ ignored) so that writes fail part-way.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};
#endif

TEST(WriteJsonFile, FailedWriteKeepsTheTargetAndReportsIncompleteWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "needs the POSIX file-size limit to make a write fail part-way";
#else
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"kept\": true}\n");
    const json large = {{"padding", std::string(4096, 'x')}};
    std::string message;
    {
        const FileSizeLimit limit(64);
        message = failureOf([&] { writeJsonFile(sandbox.profilesFile(), large); });
    }
    EXPECT_EQ(message,
              "cannot complete Velm configuration write: " + sandbox.profilesFile().string());
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\"kept\": true}\n");
    EXPECT_TRUE(std::filesystem::exists(temporaryOf(sandbox.profilesFile())));
#endif
}

TEST(WriteJsonFile, ModesFollowTheDocumentsSensitivityWhateverTheUmask) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX file modes; the roaming profile directory is private on Windows";
#else
    ConfigSandbox sandbox;
    const mode_t savedUmask = ::umask(0);
    writeJsonFile(sandbox.credentialsFile(), json{{"default", "t"}}, DocumentSensitivity::secret);
    writeJsonFile(sandbox.profilesFile(), json::object());
    ::umask(0277);  // would leave the owner unable to write
    writeJsonFile(sandbox.credentialsFile(), json{{"default", "u"}}, DocumentSensitivity::secret);
    const mode_t secretMode = modeOf(sandbox.credentialsFile());
    ::umask(savedUmask);
    EXPECT_EQ(secretMode, 0600u);
    EXPECT_EQ(modeOf(sandbox.profilesFile()), 0666u);
    EXPECT_EQ(modeOf(sandbox.directory() / "credentials.json.lock") & 077, 0u);
#endif
}

TEST(WriteJsonFile, InvalidUtf8InTheDocumentFailsBeforeAnythingIsWritten) {
    ConfigSandbox sandbox;
    EXPECT_NE(failureOf([&] {
                  writeJsonFile(sandbox.profilesFile(), json{{"a", "\xff"}});
              }).find("invalid UTF-8 byte"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));
}

TEST(UpdateJsonFile, ChangesTheStoredDocument) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"keep\": 1}");
    updateJsonFile(sandbox.profilesFile(), json::object(), [](json& d) { d["add"] = 2; });
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\n  \"add\": 2,\n  \"keep\": 1\n}\n");
}

TEST(UpdateJsonFile, FailingChangeWritesNothing) {
    ConfigSandbox sandbox;
    const auto failing = [](json&) { throw std::invalid_argument("refused"); };
    EXPECT_EQ(failureOf([&] { updateJsonFile(sandbox.profilesFile(), json::object(), failing); }),
              "refused");
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));

    sandbox.writeFile(sandbox.profilesFile(), "{\"kept\": true}");
    EXPECT_EQ(failureOf([&] { updateJsonFile(sandbox.profilesFile(), json::object(), failing); }),
              "refused");
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\"kept\": true}");
    EXPECT_FALSE(std::filesystem::exists(temporaryOf(sandbox.profilesFile())));
}

TEST(UpdateJsonFile, MalformedDocumentIsReportedAndLeftAsItWas) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"a\": ");
    const std::string message = failureOf(
        [&] { updateJsonFile(sandbox.profilesFile(), json::object(), [](json& d) { d = 1; }); });
    EXPECT_EQ(message.rfind("invalid Velm configuration in " + sandbox.profilesFile().string(), 0),
              0u);
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\"a\": ");
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
