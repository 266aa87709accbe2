#include "application/registry_commands.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "application/project_session.hpp"
#include "application/prompts.hpp"
#include "application/registry_options.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/registry_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

constexpr std::int32_t kDefaultKeep = 5;

struct RegistryContext {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;
    const port::Project& project;

    bool confirm(const std::string& question) const {
        return confirmDestructive(command, streams.in, streams.err, question);
    }
};

port::RegistryUpdate registryUpdateOf(const cli::ParsedCommand& command) {
    static constexpr std::array<std::string_view, 2> kVisibilities = {"PRIVATE", "PUBLIC"};
    static constexpr std::array<std::string_view, 2> kPolicies = {"DELETE_OLDER_IMAGES", "BLOCK"};
    port::RegistryUpdate update;
    if (const auto visibility = command.option("visibility")) {
        update.visibility = parseEnumOption(*visibility, kVisibilities, "visibility");
    }
    if (const auto policy = command.option("quota-policy")) {
        update.quotaExceededPolicy = parseEnumOption(*policy, kPolicies, "quota-policy");
    }
    if (const auto quota = command.option("quota-gb")) {
        update.quotaBytes = parseQuotaGigabytes(*quota);
    }
    return update;
}

std::int32_t keepCountOf(const cli::ParsedCommand& command) {
    const auto keep = command.option("keep");
    return keep ? parseKeepCount(*keep) : kDefaultKeep;
}

port::RegistryTokenDraft tokenDraftOf(const cli::ParsedCommand& command) {
    port::RegistryTokenDraft draft;
    draft.name = std::string(command.operand(1));
    draft.permissions = parseTokenPermissions(requiredOption(command, "permissions"));
    if (const auto expiresAt = command.option("expires-at")) {
        draft.expiresAt = std::string(*expiresAt);
    }
    return draft;
}

int cleanup(const RegistryContext& context, std::int32_t keep) {
    const bool apply = context.command.hasFlag("apply");
    // A dry run changes nothing, so only the applying run asks.
    if (apply &&
        !context.confirm("Delete the older images of '" + context.project.name +
                         "', keeping the newest " + std::to_string(keep) + " per repository?")) {
        context.writer.writeLine("Registry cleanup cancelled");
        return 0;
    }
    const auto result = context.gateway.cleanupRegistry(context.project.id, keep, apply);
    output::renderRegistryCleanup(context.writer, result.value, result.rawJson);
    return 0;
}

int disable(const RegistryContext& context) {
    if (!context.confirm("Disable Registry for project '" + context.project.name + "'?")) {
        context.writer.writeLine("Registry disable cancelled");
        return 0;
    }
    context.gateway.disableRegistry(context.project.id);
    context.writer.writeOutcome({{"disableRequested", true}, {"projectId", context.project.id}},
                                "Registry disable requested for project " + context.project.name);
    return 0;
}

int revokeToken(const RegistryContext& context) {
    const auto tokens = context.gateway.listRegistryTokens(context.project.id);
    const port::RegistryToken token =
        selectOne(tokens.value, context.command.operand(1), "Registry access token");
    if (!context.confirm("Revoke Registry token '" + token.name + "'?")) {
        context.writer.writeLine("Registry token revocation cancelled");
        return 0;
    }
    context.gateway.revokeRegistryToken(context.project.id, token.id);
    context.writer.writeOutcome({{"id", token.id}, {"revoked", true}},
                                "Revoked Registry token " + token.name);
    return 0;
}

}  // namespace

int runRegistryCommand(CliApplication& application, const cli::ParsedCommand& command,
                       const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    // Option values are checked before any service call, so a typo costs no round trip.
    std::optional<port::RegistryUpdate> update;
    std::optional<port::RegistryTokenDraft> draft;
    std::int32_t keep = kDefaultKeep;
    if (command.id == CommandId::RegistryUpdate) {
        update = registryUpdateOf(command);
    } else if (command.id == CommandId::RegistryCleanup) {
        keep = keepCountOf(command);
    } else if (command.id == CommandId::RegistryTokenCreate) {
        draft = tokenDraftOf(command);
    }
    const auto gateway = openWorkspaceGateway(application, command);
    const port::Project project = resolveProject(*gateway, command.operand(0));
    const RegistryContext context{command, streams, writer, *gateway, project};
    switch (command.id) {
        case CommandId::RegistryShow: {
            const auto registry = gateway->getRegistry(project.id);
            output::renderRegistry(writer, registry.value, registry.rawJson);
            return 0;
        }
        case CommandId::RegistryEnable: {
            const auto registry = gateway->enableRegistry(project.id);
            output::renderRegistry(writer, registry.value, registry.rawJson);
            return 0;
        }
        case CommandId::RegistryUpdate: {
            const auto registry = gateway->updateRegistry(project.id, *update);
            output::renderRegistry(writer, registry.value, registry.rawJson);
            return 0;
        }
        case CommandId::RegistryCleanup:
            return cleanup(context, keep);
        case CommandId::RegistryRepositories: {
            const auto repositories = gateway->listRegistryRepositories(project.id);
            output::renderRegistryRepositories(writer, repositories.value, repositories.rawJson);
            return 0;
        }
        case CommandId::RegistryDisable:
            return disable(context);
        case CommandId::RegistryTokenList: {
            const auto tokens = gateway->listRegistryTokens(project.id);
            output::renderRegistryTokens(writer, tokens.value, tokens.rawJson);
            return 0;
        }
        case CommandId::RegistryTokenCreate: {
            const auto token = gateway->createRegistryToken(project.id, *draft);
            output::renderCreatedRegistryToken(writer, token.value, token.rawJson);
            return 0;
        }
        case CommandId::RegistryTokenRevoke:
            return revokeToken(context);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
