// Runs the built program as a whole and checks exactly what a user or script would see.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help_text.hpp"

extern char** environ;

namespace velmora::velm::cli {
namespace {

struct ProcessResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VelmProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        binary_ = std::filesystem::path(VELM_BINARY_DIR) / "velm";
        ASSERT_TRUE(std::filesystem::exists(binary_)) << binary_ << " has not been built";
        char pattern[] = "/tmp/velm_process_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }

    void TearDown() override {
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }

    ProcessResult run(const std::vector<std::string>& arguments) const {
        const std::string outPath = (scratch_ / "out").string();
        const std::string errPath = (scratch_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);

        const std::string program = binary_.string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);

        ProcessResult result;
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return result;
        }
        int status = 0;
        waitpid(child, &status, 0);
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }

  private:
    std::filesystem::path binary_;
    std::filesystem::path scratch_;
};

TEST_F(VelmProcess, ParseFailureAsTextAddsTheGeneralUsage) {
    const ProcessResult result = run({"nope"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "velm: unknown command: nope\n\n" + generalUsage());
}

TEST_F(VelmProcess, ParseFailureAsJsonIsOneObject) {
    const ProcessResult result = run({"nope", "--output", "json"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"unknown command: "
              "nope\"}\n");
}

TEST_F(VelmProcess, NonUtf8ArgumentIsReportedNotCrashed) {
    const ProcessResult result = run({"\xff", "--output", "json"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err,
              "{\"code\":\"INVALID_ARGUMENT\",\"httpStatus\":null,\"message\":\"unknown command: "
              "\xef\xbf\xbd\"}\n");
}

TEST_F(VelmProcess, VersionCommandAndShortcut) {
    for (const char* argument : {"version", "--version"}) {
        const ProcessResult result = run({argument});
        EXPECT_EQ(result.exitStatus, 0) << argument;
        EXPECT_EQ(result.out, "velm 0.1.1\n") << argument;
        EXPECT_EQ(result.err, "") << argument;
    }
}

TEST_F(VelmProcess, HelpTopicGoesToStandardOutput) {
    const ProcessResult result = run({"help", "status"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, helpText(std::vector<std::string_view>{"status"}));
    EXPECT_EQ(result.err, "");
}

TEST_F(VelmProcess, UnsupportedShellIsAUsageErrorWithoutUsageText) {
    const ProcessResult result = run({"completion", "Bash"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "velm: completion shell must be bash, zsh, fish, or powershell\n");
}

}  // namespace
}  // namespace velmora::velm::cli
