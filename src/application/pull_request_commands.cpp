#include "application/pull_request_commands.hpp"

#include <stdexcept>
#include <string>

#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "application/session.hpp"
#include "output/output_writer.hpp"
#include "output/pull_request_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

int listPullRequests(const cli::ParsedCommand& command, const output::OutputWriter& writer,
                     port::VelmoraGateway& gateway) {
    const port::Project project = resolveProject(gateway, requiredOption(command, "project"));
    if (!project.repositoryId || project.repositoryId->empty()) {
        throw std::invalid_argument("Project has no hosted repository: " + project.name);
    }
    const auto status = command.option("status");
    const auto pulls = gateway.listPullRequests(*project.repositoryId,
                                                status ? std::string(*status) : std::string());
    output::renderPullRequests(writer, pulls.value, pulls.rawJson);
    return 0;
}

}  // namespace

int runPullRequestCommand(CliApplication& application, const cli::ParsedCommand& command,
                          const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const config::ResolvedClientConfig session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    switch (command.id) {
        case CommandId::PrList:
            return listPullRequests(command, writer, *gateway);
        case CommandId::PrShow: {
            const auto pull = gateway->getPullRequest(std::string(command.operand(0)));
            output::renderPullRequestDetail(writer, pull.value, pull.rawJson);
            return 0;
        }
        case CommandId::PrMerge: {
            const auto message = command.option("message");
            const auto pull = gateway->mergePullRequest(
                std::string(command.operand(0)), message ? std::string(*message) : std::string());
            output::renderPullRequest(writer, pull.value, pull.rawJson);
            return 0;
        }
        case CommandId::PrClose: {
            const auto pull = gateway->closePullRequest(std::string(command.operand(0)));
            output::renderPullRequest(writer, pull.value, pull.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
