#include "infrastructure/config/file_credential_store.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "config/support/config_sandbox.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using testing::ConfigSandbox;
using testing::readFile;

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

class FileCredentialStoreTest : public ::testing::Test {
  protected:
    ConfigSandbox sandbox;
    FileCredentialStore store;  // built after the sandbox, so it uses its directory
};

TEST_F(FileCredentialStoreTest, DefaultLocationIsCredentialsJsonInTheConfigurationDirectory) {
    EXPECT_EQ(store.file(), sandbox.credentialsFile());
}

TEST_F(FileCredentialStoreTest, LoadWithoutAFileFindsNothingAndCreatesNothing) {
    EXPECT_EQ(store.loadToken("default"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(sandbox.root.path() / "xdg"));
}

TEST_F(FileCredentialStoreTest, RemoveWithoutAFileWritesTheEmptyObject) {
    store.removeToken("default");
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{}\n");
}

TEST_F(FileCredentialStoreTest, SaveKeepsOtherTokensAndSortsKeys) {
    store.saveToken("work", "tok-work");
    store.saveToken("default", "tok-default");
    store.saveToken("work", "tok-work-2");
    EXPECT_EQ(readFile(sandbox.credentialsFile()),
              "{\n  \"default\": \"tok-default\",\n  \"work\": \"tok-work-2\"\n}\n");
    store.removeToken("work");
    EXPECT_EQ(store.loadToken("work"), std::nullopt);
    EXPECT_EQ(store.loadToken("default"), "tok-default");
}

TEST_F(FileCredentialStoreTest, NonStringMembersAreNoTokenAndAreReplacedBySave) {
    sandbox.writeFile(sandbox.credentialsFile(), R"({"num": 42, "nil": null, "obj": {}})");
    for (const char* name : {"num", "nil", "obj", "absent"}) {
        EXPECT_EQ(store.loadToken(name), std::nullopt) << name;
    }
    store.saveToken("num", "t1");
    store.saveToken("nil", "t2");
    EXPECT_EQ(store.loadToken("num"), "t1");
    EXPECT_EQ(store.loadToken("nil"), "t2");
}

TEST_F(FileCredentialStoreTest, NamesAreKeysByteForByte) {
    const std::string spaced = " my profile ";
    const std::string accented = "équipe-北京";
    store.saveToken(spaced, "a");
    store.saveToken(accented, "b");
    EXPECT_EQ(store.loadToken(spaced), "a");
    EXPECT_EQ(store.loadToken(accented), "b");
    EXPECT_EQ(store.loadToken("my profile"), std::nullopt);
    EXPECT_NE(readFile(sandbox.credentialsFile()).find(accented), std::string::npos);
}

struct WrongTypeCase {
    const char* name;
    std::string content;
    std::string saveMessage;
    std::string removeMessage;
};

class CredentialsOfTheWrongType : public FileCredentialStoreTest,
                                  public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(CredentialsOfTheWrongType, LoadFindsNothingAndChangesFailWithoutWriting) {
    const WrongTypeCase& c = GetParam();
    sandbox.writeFile(sandbox.credentialsFile(), c.content);
    EXPECT_EQ(store.loadToken("default"), std::nullopt);
    EXPECT_NE(failureOf([&] { store.saveToken("default", "t"); }).find(c.saveMessage),
              std::string::npos);
    EXPECT_NE(failureOf([&] { store.removeToken("default"); }).find(c.removeMessage),
              std::string::npos);
    EXPECT_EQ(readFile(sandbox.credentialsFile()), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CredentialsOfTheWrongType,
    ::testing::Values(WrongTypeCase{"Array", "[\"default\"]",
                                    "cannot use operator[] with a string argument with array",
                                    "cannot use erase() with array"},
                      WrongTypeCase{"Number", "12",
                                    "cannot use operator[] with a string argument with number",
                                    "cannot use erase() with number"},
                      WrongTypeCase{"String", "\"default\"",
                                    "cannot use operator[] with a string argument with string",
                                    "cannot use erase() with string"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCredentialStoreTest, NullDocumentBecomesAnObjectOnSave) {
    sandbox.writeFile(sandbox.credentialsFile(), "null");
    EXPECT_EQ(store.loadToken("default"), std::nullopt);
    store.saveToken("default", "t");
    EXPECT_EQ(readFile(sandbox.credentialsFile()), "{\n  \"default\": \"t\"\n}\n");
}

TEST_F(FileCredentialStoreTest, DamagedFileFailsEveryOperationAndStaysAsItWas) {
    for (const std::string& content : {std::string(), std::string(" \n"), std::string("{\"a\":")}) {
        sandbox.writeFile(sandbox.credentialsFile(), content);
        const std::string expected =
            "invalid Velm configuration in " + sandbox.credentialsFile().string() + ": ";
        EXPECT_EQ(failureOf([&] { store.loadToken("a"); }).rfind(expected, 0), 0u);
        EXPECT_EQ(failureOf([&] { store.saveToken("a", "t"); }).rfind(expected, 0), 0u);
        EXPECT_EQ(failureOf([&] { store.removeToken("a"); }).rfind(expected, 0), 0u);
        EXPECT_EQ(readFile(sandbox.credentialsFile()), content);
    }
}

#ifndef _WIN32
mode_t permissionBits(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}
#endif

TEST_F(FileCredentialStoreTest, WiderPermissionsAreTightenedOnTheNextWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX file modes; the roaming profile directory is private on Windows";
#else
    sandbox.writeFile(sandbox.credentialsFile(), R"({"old": "t"})");
    std::filesystem::permissions(
        sandbox.credentialsFile(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
            std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    store.saveToken("new", "u");
    EXPECT_EQ(permissionBits(sandbox.credentialsFile()), 0600u);
    EXPECT_EQ(store.loadToken("old"), "t");
#endif
}

// A watcher polls the file and its temporary file while tokens are written under a permissive
// umask; neither may ever be visible to group or others.
TEST_F(FileCredentialStoreTest, FilesAreNeverReadableByOthersWhileBeingWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX file modes; the roaming profile directory is private on Windows";
#else
    const mode_t savedUmask = ::umask(0);
    std::filesystem::path temporary = sandbox.credentialsFile();
    temporary += ".tmp";
    std::atomic<bool> writing{true};
    std::atomic<int> observations{0};
    std::atomic<int> exposures{0};
    std::thread watcher([&] {
        while (writing.load()) {
            for (const auto& file : {sandbox.credentialsFile(), temporary}) {
                struct stat status {};
                if (::stat(file.c_str(), &status) == 0) {
                    ++observations;
                    if ((status.st_mode & 077) != 0) {
                        ++exposures;
                    }
                }
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        store.saveToken("profile-" + std::to_string(i % 7), "token-" + std::to_string(i));
    }
    writing = false;
    watcher.join();
    ::umask(savedUmask);
    EXPECT_GT(observations.load(), 0);
    EXPECT_EQ(exposures.load(), 0);
    EXPECT_EQ(permissionBits(sandbox.credentialsFile()), 0600u);
#endif
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
