#include "application/group_commands.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "application/confirmed_change.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/group_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

// Variable and secret groups differ only in their record, their gateway operations, their
// renderer and their wording; everything else is written once over these two kinds.

struct VariableGroups {
    static constexpr std::string_view kNoun = "variable group";
    static constexpr std::string_view kCancelled = "Variable-group deletion cancelled";
    static auto list(port::VelmoraGateway& gateway) { return gateway.listVariableGroups(); }
    static auto resolve(port::VelmoraGateway& gateway, std::string_view selector) {
        return resolveVariableGroup(gateway, selector);
    }
    static auto create(port::VelmoraGateway& gateway, std::string name, std::string description) {
        return gateway.createVariableGroup(std::move(name), std::move(description));
    }
    static auto get(port::VelmoraGateway& gateway, const std::string& id) {
        return gateway.getVariableGroup(id);
    }
    static auto unset(port::VelmoraGateway& gateway, const std::string& id, std::string name) {
        return gateway.unsetVariable(id, std::move(name));
    }
    static void remove(port::VelmoraGateway& gateway, const std::string& id) {
        gateway.deleteVariableGroup(id);
    }
    static void render(const output::OutputWriter& writer,
                       const records::ApiResult<records::VariableGroup>& group) {
        output::renderVariableGroup(writer, group.value, group.rawJson);
    }
};

struct SecretGroups {
    static constexpr std::string_view kNoun = "secret group";
    static constexpr std::string_view kCancelled = "Secret-group deletion cancelled";
    static auto list(port::VelmoraGateway& gateway) { return gateway.listSecretGroups(); }
    static auto resolve(port::VelmoraGateway& gateway, std::string_view selector) {
        return resolveSecretGroup(gateway, selector);
    }
    static auto create(port::VelmoraGateway& gateway, std::string name, std::string description) {
        return gateway.createSecretGroup(std::move(name), std::move(description));
    }
    static auto get(port::VelmoraGateway& gateway, const std::string& id) {
        return gateway.getSecretGroup(id);
    }
    static auto unset(port::VelmoraGateway& gateway, const std::string& id, std::string name) {
        return gateway.unsetSecret(id, std::move(name));
    }
    static void remove(port::VelmoraGateway& gateway, const std::string& id) {
        gateway.deleteSecretGroup(id);
    }
    static void render(const output::OutputWriter& writer,
                       const records::ApiResult<records::SecretGroup>& group) {
        output::renderSecretGroup(writer, group.value, group.rawJson);
    }
};

template <typename Kind>
int listGroups(const CommandContext& context) {
    const auto groups = Kind::list(context.gateway());
    output::renderGroups(context.writer, groups.value, groups.rawJson);
    return 0;
}

template <typename Kind>
int createGroup(const CommandContext& context) {
    const auto description = context.command.option("description");
    Kind::render(context.writer,
                 Kind::create(context.gateway(), std::string(context.operand(0)),
                              description ? std::string(*description) : std::string()));
    return 0;
}

template <typename Kind>
int showGroup(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    Kind::render(context.writer, Kind::get(context.gateway(), group.id));
    return 0;
}

template <typename Kind>
int unsetEntry(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    Kind::render(context.writer,
                 Kind::unset(context.gateway(), group.id, std::string(context.operand(1))));
    return 0;
}

template <typename Kind>
int deleteGroup(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    const std::string noun(Kind::kNoun);
    return runConfirmedChange(context, "Delete " + noun + " '" + group.name + "'?",
                              Kind::kCancelled, [&] {
                                  Kind::remove(context.gateway(), group.id);
                                  return ChangeOutcome{{{"deleted", true}, {"id", group.id}},
                                                       "Deleted " + noun + " " + group.name};
                              });
}

/// Splits NAME=VALUE at the first "="; the value may be empty or hold further "=".
std::pair<std::string, std::string> splitAssignment(std::string_view assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        throw std::invalid_argument("variable assignment must use NAME=VALUE");
    }
    return {std::string(assignment.substr(0, equals)), std::string(assignment.substr(equals + 1))};
}

std::string readSecretValue(const CommandContext& context) {
    std::string value = context.command.hasFlag("stdin")
                            ? readRemainingInput(context.streams.in)
                            : context.dependencies().passwordReader("Secret value: ");
    if (value.empty()) {
        throw std::invalid_argument("secret value cannot be empty");
    }
    return value;
}

}  // namespace

int variableGroupList(const CommandContext& context) {
    return listGroups<VariableGroups>(context);
}

int variableGroupShow(const CommandContext& context) {
    return showGroup<VariableGroups>(context);
}

int variableGroupCreate(const CommandContext& context) {
    return createGroup<VariableGroups>(context);
}

int variableGroupSet(const CommandContext& context) {
    const auto group = VariableGroups::resolve(context.gateway(), context.operand(0));
    const auto [name, value] = splitAssignment(context.operand(1));
    VariableGroups::render(context.writer, context.gateway().setVariable(group.id, name, value));
    return 0;
}

int variableGroupUnset(const CommandContext& context) {
    return unsetEntry<VariableGroups>(context);
}

int variableGroupDelete(const CommandContext& context) {
    return deleteGroup<VariableGroups>(context);
}

int secretGroupList(const CommandContext& context) {
    return listGroups<SecretGroups>(context);
}

int secretGroupShow(const CommandContext& context) {
    return showGroup<SecretGroups>(context);
}

int secretGroupCreate(const CommandContext& context) {
    return createGroup<SecretGroups>(context);
}

int secretGroupSet(const CommandContext& context) {
    // The group is resolved first so that nobody types a secret for a group that does not exist.
    const auto group = SecretGroups::resolve(context.gateway(), context.operand(0));
    const std::string value = readSecretValue(context);
    SecretGroups::render(context.writer, context.gateway().setSecret(
                                             group.id, std::string(context.operand(1)), value));
    return 0;
}

int secretGroupUnset(const CommandContext& context) {
    return unsetEntry<SecretGroups>(context);
}

int secretGroupDelete(const CommandContext& context) {
    return deleteGroup<SecretGroups>(context);
}

}  // namespace velmora::velm::application
