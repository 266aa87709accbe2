#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cli/browser_opener.hpp"
#include "cli/password_reader_windows.hpp"
#include "cli/wide_text.hpp"
#include "config/support/temporary_directory.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::platform {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Waits for the file the started program writes; the opener does not wait for the program.
std::string awaitFile(const fs::path& path) {
    for (int i = 0; i < 500 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return readFile(path);
}

/// The recording stand-in for a browser, built beside this test program.
fs::path argumentRecorder() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / L"argument_recorder.exe";
}

std::string failureOf(const std::string& address) {
    PlatformBrowserOpener opener;
    std::ostringstream progress;
    try {
        opener.open(address, progress);
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(progress.str(), kOpeningBrowser);
        return error.what();
    }
    return "";
}

TEST(ReadPasswordWindows, ReadsOneLineUnchangedWhenInputIsNoConsole) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    std::istringstream in("pa\x7fss\r\nnext\n");
    std::ostringstream err;
    EXPECT_EQ(readPassword("Password: ", in, err, readEnd), "pa\x7fss\r");
    EXPECT_EQ(err.str(), "Password: ");
    std::istringstream empty("");
    try {
        readPassword("Password: ", empty, err, readEnd);
        ADD_FAILURE() << "empty input accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot read password");
    }
    ::CloseHandle(readEnd);
    ::CloseHandle(writeEnd);
}

TEST(WideText, ConvertsStrictlyBothWays) {
    EXPECT_EQ(wideFromUtf8("https://v.example/\xc3\xa4\xf0\x9f\x98\x80"),
              std::wstring(L"https://v.example/\u00e4\U0001F600"));
    EXPECT_EQ(wideFromUtf8(""), std::wstring());
    for (const std::string& bad : {std::string("\xff"), std::string("\xed\xa0\x80"),
                                   std::string("\xc0\xaf"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(wideFromUtf8(bad).has_value()) << ::testing::PrintToString(bad);
    }
    EXPECT_EQ(utf8FromWide(L"\u0416\U0001F600 x"), "\xd0\x96\xf0\x9f\x98\x80 x");
    EXPECT_EQ(utf8FromWide(std::wstring(1, wchar_t(0xD800))), "\xef\xbf\xbd");
}

TEST(PlatformBrowserOpenerWindows, StartsTheConfiguredProgramWithTheAddressAsItsParameters) {
    velm::testing::TemporaryDirectory dir;
    const fs::path record = dir.path() / "args";
    velm::testing::ScopedEnvironment environment;
    environment.set("VELM_RECORD_FILE", record.string());
    environment.set("VELM_BROWSER", argumentRecorder().string());
    PlatformBrowserOpener opener;
    std::ostringstream progress;
    const std::string address =
        "https://velmora.example/#/cli-auth?authorizationCode=a%20b&state=\xc3\xa4\xe2\x82\xac";
    opener.open(address, progress);
    EXPECT_EQ(progress.str(), kOpeningBrowser);
    EXPECT_EQ(awaitFile(record), address);
}

TEST(PlatformBrowserOpenerWindows, ReportsACommandThatDoesNotExist) {
    velm::testing::TemporaryDirectory dir;
    velm::testing::ScopedEnvironment environment;
    for (const std::string& command :
         {std::string("velm-no-such-browser-xyz.exe"), (dir.path() / "missing.exe").string()}) {
        environment.set("VELM_BROWSER", command);
        EXPECT_EQ(failureOf("https://velmora.example/"), kCannotOpenBrowser) << command;
    }
}

TEST(PlatformBrowserOpenerWindows, RefusesAnAddressThatIsNotUtf8BeforeStartingAnything) {
    velm::testing::TemporaryDirectory dir;
    const fs::path record = dir.path() / "args";
    velm::testing::ScopedEnvironment environment;
    environment.set("VELM_RECORD_FILE", record.string());
    environment.set("VELM_BROWSER", argumentRecorder().string());
    for (const std::string& address : {std::string("https://velmora.example/\xff"),
                                       std::string("https://velmora.example/\xed\xa0\x80")}) {
        EXPECT_EQ(failureOf(address), kAddressNotUtf8);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace velmora::velm::platform
