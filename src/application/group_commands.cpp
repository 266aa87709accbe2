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
using port::VelmoraGateway;

struct VariableGroups {
    static constexpr std::string_view kNoun = "variable group";
    static constexpr std::string_view kCancelled = "Variable-group deletion cancelled";
    static constexpr auto list = &VelmoraGateway::listVariableGroups;
    static constexpr auto resolve = &resolveVariableGroup;
    static constexpr auto create = &VelmoraGateway::createVariableGroup;
    static constexpr auto get = &VelmoraGateway::getVariableGroup;
    static constexpr auto unset = &VelmoraGateway::unsetVariable;
    static constexpr auto remove = &VelmoraGateway::deleteVariableGroup;
    static constexpr auto render = &output::renderVariableGroup;
};

struct SecretGroups {
    static constexpr std::string_view kNoun = "secret group";
    static constexpr std::string_view kCancelled = "Secret-group deletion cancelled";
    static constexpr auto list = &VelmoraGateway::listSecretGroups;
    static constexpr auto resolve = &resolveSecretGroup;
    static constexpr auto create = &VelmoraGateway::createSecretGroup;
    static constexpr auto get = &VelmoraGateway::getSecretGroup;
    static constexpr auto unset = &VelmoraGateway::unsetSecret;
    static constexpr auto remove = &VelmoraGateway::deleteSecretGroup;
    static constexpr auto render = &output::renderSecretGroup;
};

template <typename Kind, typename Group>
int renderGroup(const CommandContext& context, const records::ApiResult<Group>& group) {
    Kind::render(context.writer, group.value, group.rawJson);
    return 0;
}

template <typename Kind>
int listGroups(const CommandContext& context) {
    const auto groups = (context.gateway().*Kind::list)();
    output::renderGroups(context.writer, groups.value, groups.rawJson);
    return 0;
}

template <typename Kind>
int createGroup(const CommandContext& context) {
    const auto description = context.command.option("description");
    return renderGroup<Kind>(context, (context.gateway().*Kind::create)(
                                          std::string(context.operand(0)),
                                          description ? std::string(*description) : std::string()));
}

template <typename Kind>
int showGroup(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    return renderGroup<Kind>(context, (context.gateway().*Kind::get)(group.id));
}

template <typename Kind>
int unsetEntry(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    return renderGroup<Kind>(
        context, (context.gateway().*Kind::unset)(group.id, std::string(context.operand(1))));
}

template <typename Kind>
int deleteGroup(const CommandContext& context) {
    const auto group = Kind::resolve(context.gateway(), context.operand(0));
    return runConfirmedDeletion(context, Kind::kNoun, group.id, group.name, Kind::kCancelled,
                                [&] { (context.gateway().*Kind::remove)(group.id); });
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
    const auto group = resolveVariableGroup(context.gateway(), context.operand(0));
    const auto [name, value] = splitAssignment(context.operand(1));
    return renderGroup<VariableGroups>(context,
                                       context.gateway().setVariable(group.id, name, value));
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
    const auto group = resolveSecretGroup(context.gateway(), context.operand(0));
    const std::string value = readSecretValue(context);
    return renderGroup<SecretGroups>(
        context, context.gateway().setSecret(group.id, std::string(context.operand(1)), value));
}

int secretGroupUnset(const CommandContext& context) {
    return unsetEntry<SecretGroups>(context);
}

int secretGroupDelete(const CommandContext& context) {
    return deleteGroup<SecretGroups>(context);
}

}  // namespace velmora::velm::application
