#pragma once

#include <cstdint>

#include "application/command_context.hpp"

namespace velmora::velm::application {

enum class GroupKind : std::uint8_t { Variable, Secret };

/// variable-group and secret-group commands; all need a workspace. The two kinds differ only in
/// their record, their gateway operations, their renderer, their wording and how `set` reads the
/// entry's value.
template <GroupKind kind>
struct GroupCommands {
    static int list(const CommandContext& context);
    static int show(const CommandContext& context);
    static int create(const CommandContext& context);
    static int set(const CommandContext& context);
    static int unset(const CommandContext& context);
    static int remove(const CommandContext& context);
};

using VariableGroupCommands = GroupCommands<GroupKind::Variable>;
using SecretGroupCommands = GroupCommands<GroupKind::Secret>;

// A variable's value comes with its name; a secret's is read apart from the command line.
template <>
int VariableGroupCommands::set(const CommandContext& context);
template <>
int SecretGroupCommands::set(const CommandContext& context);

}  // namespace velmora::velm::application
