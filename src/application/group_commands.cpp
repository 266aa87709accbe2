#include "application/group_commands.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "application/confirmed_change.hpp"
#include "application/port/group_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/group_renderers.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {
namespace {

using port::GroupGateway;

/// Everything that tells one kind of group from the other, except how an entry is set.
template <GroupKind>
struct KindOf;

template <>
struct KindOf<GroupKind::Variable> {
    using Record = records::VariableGroup;
    static constexpr std::string_view kNoun = "variable group";
    static constexpr std::string_view kCancelled = "Variable-group deletion cancelled";
    static constexpr std::string (GroupGateway::*list)(port::ListSink<Record>&) =
        &GroupGateway::listVariableGroups;
    static constexpr auto resolve = &resolveVariableGroup;
    static constexpr auto create = &GroupGateway::createVariableGroup;
    static constexpr auto get = &GroupGateway::getVariableGroup;
    static constexpr auto unset = &GroupGateway::unsetVariable;
    static constexpr auto remove = &GroupGateway::deleteVariableGroup;
    static constexpr auto render = &output::renderVariableGroup;
};

template <>
struct KindOf<GroupKind::Secret> {
    using Record = records::SecretGroup;
    static constexpr std::string_view kNoun = "secret group";
    static constexpr std::string_view kCancelled = "Secret-group deletion cancelled";
    static constexpr std::string (GroupGateway::*list)(port::ListSink<Record>&) =
        &GroupGateway::listSecretGroups;
    static constexpr auto resolve = &resolveSecretGroup;
    static constexpr auto create = &GroupGateway::createSecretGroup;
    static constexpr auto get = &GroupGateway::getSecretGroup;
    static constexpr auto unset = &GroupGateway::unsetSecret;
    static constexpr auto remove = &GroupGateway::deleteSecretGroup;
    static constexpr auto render = &output::renderSecretGroup;
};

template <GroupKind kind, typename Group>
int renderGroup(const CommandContext& context, const records::ApiResult<Group>& group) {
    KindOf<kind>::render(context.writer, group.value, group.rawJson);
    return 0;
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
                            : context.dependencies.passwordReader("Secret value: ");
    if (value.empty()) {
        throw std::invalid_argument("secret value cannot be empty");
    }
    return value;
}

}  // namespace

template <GroupKind kind>
int GroupCommands<kind>::list(const CommandContext& context) {
    printStreamedList(
        output::groupsPrinter<typename KindOf<kind>::Record>(context.writer),
        [&](auto& sink) { return (context.gateway().groups().*KindOf<kind>::list)(sink); });
    return 0;
}

template <GroupKind kind>
int GroupCommands<kind>::create(const CommandContext& context) {
    const auto description = context.command.option("description");
    return renderGroup<kind>(context, (context.gateway().groups().*KindOf<kind>::create)(
                                          std::string(context.operand(0)),
                                          description ? std::string(*description) : std::string()));
}

template <GroupKind kind>
int GroupCommands<kind>::show(const CommandContext& context) {
    const auto group = KindOf<kind>::resolve(context.gateway().groups(), context.operand(0));
    return renderGroup<kind>(context, (context.gateway().groups().*KindOf<kind>::get)(group.id));
}

template <GroupKind kind>
int GroupCommands<kind>::unset(const CommandContext& context) {
    const auto group = KindOf<kind>::resolve(context.gateway().groups(), context.operand(0));
    return renderGroup<kind>(context, (context.gateway().groups().*KindOf<kind>::unset)(
                                          group.id, std::string(context.operand(1))));
}

template <GroupKind kind>
int GroupCommands<kind>::remove(const CommandContext& context) {
    const auto group = KindOf<kind>::resolve(context.gateway().groups(), context.operand(0));
    return runConfirmedDeletion(
        context, KindOf<kind>::kNoun, group.id, group.name, KindOf<kind>::kCancelled,
        [&] { (context.gateway().groups().*KindOf<kind>::remove)(group.id); });
}

template <>
int VariableGroupCommands::set(const CommandContext& context) {
    const auto group = resolveVariableGroup(context.gateway().groups(), context.operand(0));
    const auto [name, value] = splitAssignment(context.operand(1));
    return renderGroup<GroupKind::Variable>(
        context, context.gateway().groups().setVariable(group.id, name, value));
}

template <>
int SecretGroupCommands::set(const CommandContext& context) {
    // The group is resolved first so that nobody types a secret for a group that does not exist.
    const auto group = resolveSecretGroup(context.gateway().groups(), context.operand(0));
    const std::string value = readSecretValue(context);
    return renderGroup<GroupKind::Secret>(
        context,
        context.gateway().groups().setSecret(group.id, std::string(context.operand(1)), value));
}

template struct GroupCommands<GroupKind::Variable>;
template struct GroupCommands<GroupKind::Secret>;

}  // namespace velmora::velm::application
