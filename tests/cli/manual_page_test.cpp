#include "cli/manual_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_lookup.hpp"

namespace velmora::velm::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ManualPage, HasTheSectionsOfAManualPageInOrder) {
    const std::string page = manualPage("1.2.3");
    EXPECT_THAT(page, StartsWith(".TH VELM 1 \"\" \"velm 1.2.3\" \"User Commands\"\n"));
    std::size_t previous = 0;
    for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n",
                                ".SH COMMANDS\n", ".SH GLOBAL OPTIONS\n", ".SH ENVIRONMENT\n",
                                ".SH TOKENS\n", ".SH FILES\n", ".SH EXIT STATUS\n"}) {
        const std::size_t at = page.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GT(at, previous) << section;
        previous = at;
    }
}

TEST(ManualPage, ListsEveryCommandOnceUnderItsGroup) {
    const std::vector<std::string> lines = linesOf(manualPage("1.0"));
    std::size_t commands = 0;
    std::string group;
    for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
        if (lines[index].starts_with(".SS ")) {
            group = lines[index].substr(4);
        }
        if (lines[index] == ".PP" && lines[index + 1].starts_with("\\fBvelm ")) {
            ++commands;
            EXPECT_THAT(lines[index + 1], StartsWith("\\fBvelm " + group)) << lines[index + 1];
        }
    }
    EXPECT_EQ(commands, commandCatalogue.size());
}

TEST(ManualPage, ShowsUsageInRoffFontsWithoutBreakingAnOption) {
    const std::string page = manualPage("1.0");
    EXPECT_THAT(page,
                HasSubstr("\n\\fBvelm team member remove\\fR \\fIteam\\fR \\fImember\\fR "
                          "\\fB\\-\\-organization\\fR\\ \\fIvalue\\fR [\\fB\\-\\-yes\\fR]\n"));
    EXPECT_THAT(page, HasSubstr("\n\\fBvelm auth login\\fR [\\fB\\-\\-email\\fR\\ \\fIvalue\\fR] "
                                "[\\fB\\-\\-server\\fR\\ \\fIvalue\\fR] [\\fB\\-\\-keyring\\fR] "
                                "[\\fB\\-\\-password\\-stdin\\fR]\n"));
    EXPECT_THAT(page, HasSubstr("\n\\fBvelm completion\\fR \\fIbash|zsh|fish|powershell\\fR\n"));
}

TEST(ManualPage, DescribesShortIdsInTheDescription) {
    const std::string page = manualPage("1.0");
    const std::size_t shortIds = page.find("(a short id): \"velm run logs b1c6\" shows");
    ASSERT_NE(shortIds, std::string::npos);
    EXPECT_GT(shortIds, page.find(".SH DESCRIPTION\n"));
    EXPECT_LT(shortIds, page.find(".SH COMMANDS\n"));
    EXPECT_THAT(page, HasSubstr("the first characters of an identifier, at least four,"));
}

TEST(ManualPage, DescribesTheGlobalOptionsEnvironmentFilesAndExitStatuses) {
    const std::string page = manualPage("1.0");
    for (const char* expected :
         {".TP\n\\fB\\-\\-profile\\fR \\fIname\\fR\nSelect a local profile.\n",
          ".TP\n\\fB\\-\\-help,\\fR \\fB\\-h\\fR\nShow contextual help.\n",
          ".B VELMORA_SERVER_URL\n",
          ".B VELMORA_ACCESS_TOKEN\n",
          ".B VELMORA_HTTP_TIMEOUT_SECONDS\n",
          ".B VELMORA_ALLOW_INSECURE_HTTP\n",
          ".B VELM_BROWSER\n",
          ".B VELM_RELEASE_SERVER_URL\n",
          ".B VELM_MAX_RETRIES\n",
          ".B VELM_DEBUG\n",
          ".B no_proxy, NO_PROXY\n",
          ".B credentials.json\n",
          "mode 0600",
          ".B 6\n",
          ".B 7\n",
          ".B 8\n",
          ".B 9\n",
          ".B 130\n",
          ".B VELM_FOLLOW_OUTAGE\n",
          "With \\-\\-keyring they keep it in the system keyring instead",
          "does not answer within 3 seconds"}) {
        EXPECT_THAT(page, HasSubstr(expected));
    }
}

TEST(ManualPage, EscapesForRoff) {
    const std::regex request(R"(\.(TH|SH|SS|PP|TP|B|I|RI|BR|br|nh|ad|hy)( .*)?)");
    for (const std::string& line : linesOf(manualPage("1.0"))) {
        // Every line is text or a known request; no text line may start a request by accident.
        if (line.starts_with(".") || line.starts_with("'")) {
            // std::regex: GoogleTest's own matcher has only simple expressions on Windows.
            EXPECT_TRUE(std::regex_match(line, request)) << line;
        }
        // A plain hyphen is typeset as a hyphen, which cannot be copied into a shell.
        for (std::size_t at = line.find('-'); at != std::string::npos;
             at = line.find('-', at + 1)) {
            EXPECT_TRUE(at > 0 && line[at - 1] == '\\') << line;
        }
    }
}

}  // namespace
}  // namespace velmora::velm::cli
