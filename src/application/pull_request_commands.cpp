#include "application/pull_request_commands.hpp"

#include <stdexcept>
#include <string>

#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/pull_request_renderers.hpp"

namespace velmora::velm::application {

int prList(const CommandContext& context) {
    const records::Project project =
        resolveProject(context.gateway().projects(), requiredOption(context.command, "project"));
    if (!project.repositoryId || project.repositoryId->empty()) {
        throw std::invalid_argument("Project has no hosted repository: " + project.name);
    }
    const auto status = context.command.option("status");
    const auto pulls = listForRenderer<records::PullRequest>(context.writer, [&](auto& sink) {
        return context.gateway().pipelines().listPullRequests(
            *project.repositoryId, status ? std::string(*status) : std::string(), sink);
    });
    output::renderPullRequests(context.writer, pulls.value, pulls.rawJson);
    return 0;
}

int prShow(const CommandContext& context) {
    const auto pull = context.gateway().pipelines().getPullRequest(std::string(context.operand(0)));
    output::renderPullRequestDetail(context.writer, pull.value, pull.rawJson);
    return 0;
}

int prMerge(const CommandContext& context) {
    const auto message = context.command.option("message");
    const auto pull = context.gateway().pipelines().mergePullRequest(
        std::string(context.operand(0)), message ? std::string(*message) : std::string());
    output::renderPullRequest(context.writer, pull.value, pull.rawJson);
    return 0;
}

int prClose(const CommandContext& context) {
    const auto pull =
        context.gateway().pipelines().closePullRequest(std::string(context.operand(0)));
    output::renderPullRequest(context.writer, pull.value, pull.rawJson);
    return 0;
}

}  // namespace velmora::velm::application
