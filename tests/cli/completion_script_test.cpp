/*
 * Checks the text that completionScript returns for each shell name. The bash, zsh, fish and
 * PowerShell scripts are compared in full with the files under VELM_SOURCE_DIR, so the source tree
 * must be present when the tests run. The other tests look for the call back into velm inside each
 * script and for the exception that any other name raises.
 */
#include "cli/completion_script.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::velm::cli {
namespace {

using ::testing::HasSubstr;

std::string sourceFile(const char* name) {
    // Binary mode keeps the line endings as stored, so Windows does not turn "\r\n" into "\n"
    // before the comparison. A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(std::filesystem::path(VELM_SOURCE_DIR) / "src/cli/completion" / name,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CompletionScript, IsTheShellFileAsItStands) {
    EXPECT_EQ(completionScript("bash"), sourceFile("velm.bash"));
    EXPECT_EQ(completionScript("zsh"), sourceFile("velm.zsh"));
    EXPECT_EQ(completionScript("fish"), sourceFile("velm.fish"));
    EXPECT_EQ(completionScript("powershell"), sourceFile("velm.ps1"));
}

// The scripts hold no word list of their own: every answer comes from the hidden command.
TEST(CompletionScript, AsksTheHiddenCommand) {
    EXPECT_THAT(completionScript("bash"), HasSubstr("velm __complete bash -- "));
    EXPECT_THAT(completionScript("bash"), HasSubstr("complete -F _velm_complete velm\n"));
    EXPECT_THAT(completionScript("zsh"), HasSubstr("velm __complete zsh -- "));
    EXPECT_THAT(completionScript("fish"), HasSubstr("velm __complete fish -- "));
    EXPECT_THAT(completionScript("powershell"), HasSubstr("velm __complete powershell -- "));
    for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
        EXPECT_THAT(completionScript(shell), ::testing::Not(HasSubstr("attach-secret-group")))
            << shell;
    }
}

TEST(CompletionScript, RejectsOtherShells) {
    // Names must match exactly: a capital letter, an alias or one trailing space is enough to be
    // refused.
    for (const char* shell : {"Bash", "PowerShell", "pwsh", "", "bash "}) {
        try {
            completionScript(shell);
            ADD_FAILURE() << "accepted " << shell;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "completion shell must be bash, zsh, fish, or powershell");
        }
    }
}

}  // namespace
}  // namespace velmora::velm::cli
