#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "config/support/config_sandbox.hpp"
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

using nlohmann::json;
using testing::ConfigSandbox;
using testing::readFile;

HANDLE openWithSharing(const std::filesystem::path& file, DWORD sharing) {
    return ::CreateFileW(file.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WindowsConfigurationFiles, FileHeldWithoutSharingCannotBeRead) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{}");
    const HANDLE holder = openWithSharing(sandbox.profilesFile(), 0);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    try {
        readJsonFile(sandbox.profilesFile(), json::object());
        ADD_FAILURE() << "read a file held without sharing";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read Velm configuration: " + sandbox.profilesFile().string());
    }
    ::CloseHandle(holder);
}

// Readers take no lock; a write that meets one of them holding the file open waits for it
// instead of failing.
TEST(WindowsConfigurationFiles, ReplaceWaitsForAReaderThatHoldsTheFile) {
    ConfigSandbox sandbox;
    sandbox.writeFile(sandbox.profilesFile(), "{\"old\": 1}");
    const HANDLE reader = openWithSharing(sandbox.profilesFile(),
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread release([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::CloseHandle(reader);
    });
    writeJsonFile(sandbox.profilesFile(), json{{"new", 2}});
    release.join();
    EXPECT_EQ(readFile(sandbox.profilesFile()), "{\n  \"new\": 2\n}\n");
}

TEST(WindowsConfigurationFiles, DirectoryNamesOutsideTheAnsiCodePageWork) {
    ConfigSandbox sandbox;
    const std::filesystem::path directory =
        sandbox.root.path() / L"\u0416\u00e9 \u6771\u4eac" / L"Velm";
    writeJsonFile(directory / L"profiles.json", json{{"name", "\xc3\xa9"}});
    EXPECT_TRUE(std::filesystem::exists(directory / L"profiles.json"));
    EXPECT_EQ(readJsonFile(directory / L"profiles.json", json()), (json{{"name", "\xc3\xa9"}}));
}

}  // namespace
}  // namespace velmora::velm::infrastructure::config
