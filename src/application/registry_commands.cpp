#include "application/registry_commands.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "application/confirmed_change.hpp"
#include "application/option_values.hpp"
#include "application/port/project_gateway.hpp"
#include "application/port/registry_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "application/registry_options.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/registry_renderers.hpp"

namespace velmora::velm::application {
namespace {

constexpr std::int32_t kDefaultKeep = 5;

records::Project operandProject(const CommandContext& context) {
    return resolveProject(context.gateway().projects(), context.operand(0));
}

records::RegistryUpdate registryUpdateOf(const application::ParsedCommand& command) {
    records::RegistryUpdate update;
    if (const auto visibility = command.option("visibility")) {
        update.visibility = parseEnumOption(*visibility, kRegistryVisibilities, "visibility");
    }
    if (const auto policy = command.option("quota-policy")) {
        update.quotaExceededPolicy = parseEnumOption(*policy, kQuotaPolicies, "quota-policy");
    }
    if (const auto quota = command.option("quota-gb")) {
        update.quotaBytes = parseQuotaGigabytes(*quota);
    }
    return update;
}

std::int32_t keepCountOf(const application::ParsedCommand& command) {
    const auto keep = command.option("keep");
    return keep ? parseKeepCount(*keep) : kDefaultKeep;
}

records::RegistryTokenDraft tokenDraftOf(const application::ParsedCommand& command) {
    records::RegistryTokenDraft draft;
    draft.name = std::string(command.operand(1));
    draft.permissions = parseTokenPermissions(requiredOption(command, "permissions"));
    if (const auto expiresAt = command.option("expires-at")) {
        draft.expiresAt = std::string(*expiresAt);
    }
    return draft;
}

int printRegistry(const CommandContext& context,
                  const records::ApiResult<records::Registry>& registry) {
    output::renderRegistry(context.writer, registry.value, registry.rawJson);
    return 0;
}

}  // namespace

void checkRegistryUpdateOptions(const application::ParsedCommand& command) {
    registryUpdateOf(command);
}

void checkRegistryCleanupOptions(const application::ParsedCommand& command) {
    keepCountOf(command);
}

void checkRegistryTokenCreateOptions(const application::ParsedCommand& command) {
    tokenDraftOf(command);
}

int registryShow(const CommandContext& context) {
    return printRegistry(context,
                         context.gateway().registries().getRegistry(operandProject(context).id));
}

int registryEnable(const CommandContext& context) {
    return printRegistry(context,
                         context.gateway().registries().enableRegistry(operandProject(context).id));
}

int registryUpdate(const CommandContext& context) {
    const records::Project project = operandProject(context);
    return printRegistry(context, context.gateway().registries().updateRegistry(
                                      project.id, registryUpdateOf(context.command)));
}

int registryCleanup(const CommandContext& context) {
    const records::Project project = operandProject(context);
    const std::int32_t keep = keepCountOf(context.command);
    const bool apply = context.command.hasFlag("apply");
    // A dry run changes nothing, so only the applying run asks.
    if (apply && !confirmedOrCancelled(context,
                                       "Delete the older images of '" + project.name +
                                           "', keeping the newest " + std::to_string(keep) +
                                           " per repository?",
                                       "Registry cleanup cancelled")) {
        return 0;
    }
    const auto result = context.gateway().registries().cleanupRegistry(project.id, keep, apply);
    output::renderRegistryCleanup(context.writer, result.value, result.rawJson);
    return 0;
}

int registryRepositories(const CommandContext& context) {
    const std::string projectId = operandProject(context).id;
    const auto repositories =
        listForRenderer<records::RegistryRepository>(context.writer, [&](auto& sink) {
            return context.gateway().registries().listRegistryRepositories(projectId, sink);
        });
    output::renderRegistryRepositories(context.writer, repositories.value, repositories.rawJson);
    return 0;
}

int registryDisable(const CommandContext& context) {
    const records::Project project = operandProject(context);
    return runConfirmedChange(context, "Disable Registry for project '" + project.name + "'?",
                              "Registry disable cancelled", [&] {
                                  context.gateway().registries().disableRegistry(project.id);
                                  return ChangeOutcome{
                                      {{"disableRequested", true}, {"projectId", project.id}},
                                      "Registry disable requested for project " + project.name};
                              });
}

int registryTokenList(const CommandContext& context) {
    const std::string projectId = operandProject(context).id;
    printStreamedList(output::registryTokensPrinter(context.writer), [&](auto& sink) {
        return context.gateway().registries().listRegistryTokens(projectId, sink);
    });
    return 0;
}

int registryTokenCreate(const CommandContext& context) {
    const records::Project project = operandProject(context);
    const auto token = context.gateway().registries().createRegistryToken(
        project.id, tokenDraftOf(context.command));
    output::renderCreatedRegistryToken(context.writer, token.value, token.rawJson);
    return 0;
}

int registryTokenRevoke(const CommandContext& context) {
    const records::Project project = operandProject(context);
    const auto tokens = context.gateway().registries().listRegistryTokens(project.id);
    const records::RegistryToken token =
        selectOne(tokens.value, context.operand(1), "Registry access token");
    return runConfirmedChange(context, "Revoke Registry token '" + token.name + "'?",
                              "Registry token revocation cancelled", [&] {
                                  context.gateway().registries().revokeRegistryToken(project.id,
                                                                                     token.id);
                                  return ChangeOutcome{{{"id", token.id}, {"revoked", true}},
                                                       "Revoked Registry token " + token.name};
                              });
}

}  // namespace velmora::velm::application
