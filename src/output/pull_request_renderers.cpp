#include "output/pull_request_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::PullRequest;

const ColumnTable<PullRequest> kPullRequests{{
    {"NUMBER", [](const PullRequest& p) { return "#" + std::to_string(p.number); }},
    {"TITLE", [](const PullRequest& p) { return p.title; }},
    {"STATUS", [](const PullRequest& p) { return p.status; }},
    {"BRANCH", [](const PullRequest& p) { return p.sourceBranch + " -> " + p.targetBranch; }},
}};

std::string summaryLine(const PullRequest& pull) {
    return "PR #" + std::to_string(pull.number) + " " + pull.title + " (" + pull.status + ")\n";
}

}  // namespace

void renderPullRequest(const OutputWriter& writer, const PullRequest& pull, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (!writer.isQuiet()) {
        writer.writeText(summaryLine(pull));
    }
}

void renderPullRequestDetail(const OutputWriter& writer, const records::PullRequestDetail& pull,
                             std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        return;
    }
    std::string text = summaryLine(pull);
    text += pull.sourceBranch + " -> " + pull.targetBranch + " by " + pull.authorName + "\n";
    if (!pull.description.empty()) {
        text += pull.description + "\n";
    }
    if (!pull.diff.empty()) {
        // A diff normally ends with its own line feed; do not add an empty line after it.
        text += "\n" + pull.diff;
        if (text.back() != '\n') {
            text += '\n';
        }
    }
    writer.writeText(text);
}

void renderPullRequests(const OutputWriter& writer, const std::vector<PullRequest>& pulls,
                        std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (pulls.empty()) {
        writer.writeLine("No pull requests");
        return;
    }
    printTableOf(writer, pulls, kPullRequests);
}

}  // namespace velmora::velm::output
