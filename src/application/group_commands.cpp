#include "application/group_commands.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "application/session.hpp"
#include "output/group_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct GroupContext {
    CliApplication& application;
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;
};

std::string descriptionOption(const cli::ParsedCommand& command) {
    const auto description = command.option("description");
    return description ? std::string(*description) : std::string();
}

/// Splits NAME=VALUE at the first "="; the value may be empty or hold further "=".
std::pair<std::string, std::string> splitAssignment(std::string_view assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw std::invalid_argument("variable assignment must use NAME=VALUE");
    }
    return {std::string(assignment.substr(0, equals)), std::string(assignment.substr(equals + 1))};
}

std::string readSecretValue(const GroupContext& context) {
    std::string value = context.command.hasFlag("stdin")
                            ? readRemainingInput(context.streams.in)
                            : context.application.dependencies().passwordReader("Secret value: ");
    if (value.empty()) {
        throw std::invalid_argument("secret value cannot be empty");
    }
    return value;
}

int runVariableGroup(const GroupContext& context) {
    const auto& command = context.command;
    auto& gateway = context.gateway;
    const auto& writer = context.writer;
    switch (command.id) {
        case CommandId::VariableGroupList: {
            const auto groups = gateway.listVariableGroups();
            output::renderGroups(writer, groups.value, groups.rawJson);
            return 0;
        }
        case CommandId::VariableGroupCreate: {
            const auto created = gateway.createVariableGroup(std::string(command.operand(0)),
                                                             descriptionOption(command));
            output::renderVariableGroup(writer, created.value, created.rawJson);
            return 0;
        }
        default:
            break;
    }
    const port::VariableGroup group = resolveVariableGroup(gateway, command.operand(0));
    switch (command.id) {
        case CommandId::VariableGroupShow: {
            const auto shown = gateway.getVariableGroup(group.id);
            output::renderVariableGroup(writer, shown.value, shown.rawJson);
            return 0;
        }
        case CommandId::VariableGroupSet: {
            const auto [name, value] = splitAssignment(command.operand(1));
            const auto updated = gateway.setVariable(group.id, name, value);
            output::renderVariableGroup(writer, updated.value, updated.rawJson);
            return 0;
        }
        case CommandId::VariableGroupUnset: {
            const auto updated = gateway.unsetVariable(group.id, std::string(command.operand(1)));
            output::renderVariableGroup(writer, updated.value, updated.rawJson);
            return 0;
        }
        case CommandId::VariableGroupDelete:
            if (!confirmDestructive(command, context.streams.in, context.streams.err,
                                    "Delete variable group '" + group.name + "'?")) {
                writer.writeLine("Variable-group deletion cancelled");
                return 0;
            }
            gateway.deleteVariableGroup(group.id);
            writer.writeOutcome({{"deleted", true}, {"id", group.id}},
                                "Deleted variable group " + group.name);
            return 0;
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

int runSecretGroup(const GroupContext& context) {
    const auto& command = context.command;
    auto& gateway = context.gateway;
    const auto& writer = context.writer;
    switch (command.id) {
        case CommandId::SecretGroupList: {
            const auto groups = gateway.listSecretGroups();
            output::renderGroups(writer, groups.value, groups.rawJson);
            return 0;
        }
        case CommandId::SecretGroupCreate: {
            const auto created = gateway.createSecretGroup(std::string(command.operand(0)),
                                                           descriptionOption(command));
            output::renderSecretGroup(writer, created.value, created.rawJson);
            return 0;
        }
        default:
            break;
    }
    const port::SecretGroup group = resolveSecretGroup(gateway, command.operand(0));
    switch (command.id) {
        case CommandId::SecretGroupShow: {
            const auto shown = gateway.getSecretGroup(group.id);
            output::renderSecretGroup(writer, shown.value, shown.rawJson);
            return 0;
        }
        case CommandId::SecretGroupSet: {
            // The group is resolved first so that nobody types a secret for a group that does
            // not exist.
            const std::string value = readSecretValue(context);
            const auto updated =
                gateway.setSecret(group.id, std::string(command.operand(1)), value);
            output::renderSecretGroup(writer, updated.value, updated.rawJson);
            return 0;
        }
        case CommandId::SecretGroupUnset: {
            const auto updated = gateway.unsetSecret(group.id, std::string(command.operand(1)));
            output::renderSecretGroup(writer, updated.value, updated.rawJson);
            return 0;
        }
        case CommandId::SecretGroupDelete:
            if (!confirmDestructive(command, context.streams.in, context.streams.err,
                                    "Delete secret group '" + group.name + "'?")) {
                writer.writeLine("Secret-group deletion cancelled");
                return 0;
            }
            gateway.deleteSecretGroup(group.id);
            writer.writeOutcome({{"deleted", true}, {"id", group.id}},
                                "Deleted secret group " + group.name);
            return 0;
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

bool isVariableGroupCommand(CommandId id) {
    return id >= CommandId::VariableGroupList && id <= CommandId::VariableGroupDelete;
}

bool isSecretGroupCommand(CommandId id) {
    return id >= CommandId::SecretGroupList && id <= CommandId::SecretGroupDelete;
}

}  // namespace

int runGroupCommand(CliApplication& application, const cli::ParsedCommand& command,
                    const CommandStreams& streams) {
    if (!isVariableGroupCommand(command.id) && !isSecretGroupCommand(command.id)) {
        throw std::logic_error("unsupported Velm command");
    }
    const output::OutputWriter writer(command, streams.out);
    const auto session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    const GroupContext context{application, command, streams, writer, *gateway};
    return isVariableGroupCommand(command.id) ? runVariableGroup(context) : runSecretGroup(context);
}

}  // namespace velmora::velm::application
