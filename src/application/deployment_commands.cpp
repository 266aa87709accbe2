#include "application/deployment_commands.hpp"

#include <optional>
#include <string>

#include "application/confirmed_change.hpp"
#include "application/deployment_target_options.hpp"
#include "application/port/deployment_gateway.hpp"
#include "application/print_list.hpp"
#include "application/selection.hpp"
#include "output/deployment_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

records::DeploymentAgent operandAgent(const CommandContext& context) {
    return selectOne(context.gateway().deployment().listDeploymentAgents().value,
                     context.operand(0), "deployment agent");
}

records::DeploymentTarget operandTarget(const CommandContext& context) {
    return selectOne(context.gateway().deployment().listDeploymentTargets().value,
                     context.operand(0), "deployment target");
}

void printTarget(const CommandContext& context,
                 const records::ApiResult<records::DeploymentTarget>& target) {
    output::renderDeploymentTarget(context.writer, target.value, target.rawJson);
}

}  // namespace

int agentList(const CommandContext& context) {
    printStreamedList(output::deploymentAgentsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().deployment().listDeploymentAgents(sink);
    });
    return 0;
}

int agentEnrollmentToken(const CommandContext& context) {
    std::optional<std::uint64_t> expiresIn;
    if (const auto value = context.command.option("expires-in")) {
        expiresIn = parseExpiresIn(*value);
    }
    const auto token = context.gateway().deployment().createEnrollmentToken(
        std::string(context.operand(0)), expiresIn);
    output::renderEnrollmentToken(context.writer, token.value, token.rawJson);
    return 0;
}

int agentDelete(const CommandContext& context) {
    const auto agent = operandAgent(context);
    return runConfirmedChange(context, "Revoke deployment agent '" + agent.name + "'?",
                              "Deployment-agent revocation cancelled", [&] {
                                  context.gateway().deployment().deleteDeploymentAgent(agent.id);
                                  return ChangeOutcome{{{"id", agent.id}, {"revoked", true}},
                                                       "Revoked deployment agent " + agent.name};
                              });
}

int targetList(const CommandContext& context) {
    printStreamedList(output::deploymentTargetsPrinter(context.writer), [&](auto& sink) {
        return context.gateway().deployment().listDeploymentTargets(sink);
    });
    return 0;
}

int targetShow(const CommandContext& context) {
    printTarget(context,
                context.gateway().deployment().getDeploymentTarget(operandTarget(context).id));
    return 0;
}

int targetCreate(const CommandContext& context) {
    const auto draft = targetDraftForCreate(context.command, context.streams.in);
    printTarget(context, context.gateway().deployment().createDeploymentTarget(draft));
    return 0;
}

int targetUpdate(const CommandContext& context) {
    // Both service calls come before the option checks, so an unknown target is reported first.
    const auto selected = operandTarget(context);
    const auto current = context.gateway().deployment().getDeploymentTarget(selected.id).value;
    const auto draft = targetDraftForUpdate(context.command, current, context.streams.in);
    printTarget(context, context.gateway().deployment().updateDeploymentTarget(
                             current.id, current.revision, draft));
    return 0;
}

int targetDisable(const CommandContext& context) {
    const auto target = operandTarget(context);
    context.gateway().deployment().deleteDeploymentTarget(target.id);
    context.writer.writeOutcome({{"enabled", false}, {"id", target.id}},
                                "Disabled deployment target " + target.name);
    return 0;
}

int targetEnable(const CommandContext& context) {
    printTarget(context,
                context.gateway().deployment().enableDeploymentTarget(operandTarget(context).id));
    return 0;
}

}  // namespace velmora::velm::application
