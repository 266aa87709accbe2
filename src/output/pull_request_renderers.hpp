#pragma once

#include <string_view>
#include <vector>

#include "output/output_writer.hpp"
#include "records/pipeline.hpp"

namespace velmora::velm::output {

/// One line "PR #<number> <title> (<status>)"; nothing under --quiet.
void renderPullRequest(const OutputWriter& writer, const records::PullRequest& pull,
                       std::string_view json);

/// The summary line, the branches and author, the description and the diff; nothing under
/// --quiet.
void renderPullRequestDetail(const OutputWriter& writer, const records::PullRequestDetail& pull,
                             std::string_view json);

/// "No pull requests" for an empty list (table mode only); otherwise the table, which --quiet
/// prints too.
void renderPullRequests(const OutputWriter& writer, const std::vector<records::PullRequest>& pulls,
                        std::string_view json);

}  // namespace velmora::velm::output
