#include "application/deployment_commands.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "application/deployment_target_options.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "application/session.hpp"
#include "output/deployment_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct DeploymentContext {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;
};

port::DeploymentAgent resolveAgent(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listDeploymentAgents().value, selector, "deployment agent");
}

port::DeploymentTarget resolveTarget(port::VelmoraGateway& gateway, std::string_view selector) {
    return selectOne(gateway.listDeploymentTargets().value, selector, "deployment target");
}

int enrollmentToken(const DeploymentContext& context) {
    std::optional<std::uint64_t> expiresIn;
    if (const auto value = context.command.option("expires-in")) {
        expiresIn = parseExpiresIn(*value);
    }
    const auto token =
        context.gateway.createEnrollmentToken(std::string(context.command.operand(0)), expiresIn);
    output::renderEnrollmentToken(context.writer, token.value, token.rawJson);
    return 0;
}

int deleteAgent(const DeploymentContext& context) {
    const auto agent = resolveAgent(context.gateway, context.command.operand(0));
    if (!confirmDestructive(context.command, context.streams.in, context.streams.err,
                            "Revoke deployment agent '" + agent.name + "'?")) {
        context.writer.writeLine("Deployment-agent revocation cancelled");
        return 0;
    }
    context.gateway.deleteDeploymentAgent(agent.id);
    context.writer.writeOutcome({{"id", agent.id}, {"revoked", true}},
                                "Revoked deployment agent " + agent.name);
    return 0;
}

int updateTarget(const DeploymentContext& context) {
    // Both service calls come before the option checks, so an unknown target is reported first.
    const auto selected = resolveTarget(context.gateway, context.command.operand(0));
    const auto current = context.gateway.getDeploymentTarget(selected.id).value;
    const auto draft = targetDraftForUpdate(context.command, current, context.streams.in);
    const auto updated =
        context.gateway.updateDeploymentTarget(current.id, current.revision, draft);
    output::renderDeploymentTarget(context.writer, updated.value, updated.rawJson);
    return 0;
}

int disableTarget(const DeploymentContext& context) {
    const auto target = resolveTarget(context.gateway, context.command.operand(0));
    context.gateway.deleteDeploymentTarget(target.id);
    context.writer.writeOutcome({{"enabled", false}, {"id", target.id}},
                                "Disabled deployment target " + target.name);
    return 0;
}

int dispatch(const DeploymentContext& context) {
    auto& gateway = context.gateway;
    const auto& writer = context.writer;
    switch (context.command.id) {
        case CommandId::AgentList: {
            const auto agents = gateway.listDeploymentAgents();
            output::renderDeploymentAgents(writer, agents.value, agents.rawJson);
            return 0;
        }
        case CommandId::AgentEnrollmentToken:
            return enrollmentToken(context);
        case CommandId::AgentDelete:
            return deleteAgent(context);
        case CommandId::TargetList: {
            const auto targets = gateway.listDeploymentTargets();
            output::renderDeploymentTargets(writer, targets.value, targets.rawJson);
            return 0;
        }
        case CommandId::TargetShow: {
            const auto target = resolveTarget(gateway, context.command.operand(0));
            const auto shown = gateway.getDeploymentTarget(target.id);
            output::renderDeploymentTarget(writer, shown.value, shown.rawJson);
            return 0;
        }
        case CommandId::TargetCreate: {
            const auto draft = targetDraftForCreate(context.command, context.streams.in);
            const auto created = gateway.createDeploymentTarget(draft);
            output::renderDeploymentTarget(writer, created.value, created.rawJson);
            return 0;
        }
        case CommandId::TargetUpdate:
            return updateTarget(context);
        case CommandId::TargetDisable:
            return disableTarget(context);
        case CommandId::TargetEnable: {
            const auto target = resolveTarget(gateway, context.command.operand(0));
            const auto enabled = gateway.enableDeploymentTarget(target.id);
            output::renderDeploymentTarget(writer, enabled.value, enabled.rawJson);
            return 0;
        }
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace

int runDeploymentCommand(CliApplication& application, const cli::ParsedCommand& command,
                         const CommandStreams& streams) {
    if (command.id < CommandId::AgentList || command.id > CommandId::TargetEnable) {
        throw std::logic_error("unsupported Velm command");
    }
    const output::OutputWriter writer(command, streams.out);
    const auto session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    return dispatch({command, streams, writer, *gateway});
}

}  // namespace velmora::velm::application
