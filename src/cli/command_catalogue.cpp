#include "cli/command_catalogue.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmora::velm::cli {

// Declared extern in the header; constexpr here so that the table is constant-initialised and
// its invariants can be checked by the compiler below. GCC 12 warns about designated initialisers
// that leave members to their defaults, which is exactly how the entries are meant to be written.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr std::array<CommandSpec, commandCount> commandCatalogue{{
    {.id = CommandId::Help, .path = {"help"}},
    {.id = CommandId::Version, .path = {"version"}},
    {.id = CommandId::Completion, .path = {"completion"}, .operands = {"bash|zsh|fish"}},
    {.id = CommandId::Status, .path = {"status"}, .valueOptions = {"server"}},
    {.id = CommandId::AuthLogin,
     .path = {"auth", "login"},
     .valueOptions = {"email", "server"},
     .flags = {"password-stdin"}},
    {.id = CommandId::AuthSignup,
     .path = {"auth", "signup"},
     .valueOptions = {"name", "email", "handle", "server"},
     .flags = {"password-stdin"}},
    {.id = CommandId::AuthLogout, .path = {"auth", "logout"}},
    {.id = CommandId::AuthWhoami, .path = {"auth", "whoami"}},
    {.id = CommandId::ProfileList, .path = {"profile", "list"}},
    {.id = CommandId::ProfileUse, .path = {"profile", "use"}, .operands = {"name"}},
    {.id = CommandId::ProfileShow, .path = {"profile", "show"}},
    {.id = CommandId::ProfileCreate,
     .path = {"profile", "create"},
     .operands = {"name"},
     .valueOptions = {"server"},
     .requiredOptions = {"server"}},
    {.id = CommandId::ProfileDelete,
     .path = {"profile", "delete"},
     .operands = {"name"},
     .flags = {"yes"}},
    {.id = CommandId::WorkspaceList, .path = {"workspace", "list"}},
    {.id = CommandId::WorkspaceCreate,
     .path = {"workspace", "create"},
     .operands = {"name"},
     .valueOptions = {"slug"}},
    {.id = CommandId::WorkspaceUse, .path = {"workspace", "use"}, .operands = {"id|slug"}},
    {.id = CommandId::WorkspaceCurrent, .path = {"workspace", "current"}},
    {.id = CommandId::WorkspaceRename,
     .path = {"workspace", "rename"},
     .operands = {"id|slug", "name"}},
    {.id = CommandId::OrganizationList, .path = {"organization", "list"}},
    {.id = CommandId::OrganizationShow,
     .path = {"organization", "show"},
     .operands = {"organization"}},
    {.id = CommandId::OrganizationCreate,
     .path = {"organization", "create"},
     .operands = {"name"},
     .valueOptions = {"slug"}},
    {.id = CommandId::OrganizationRename,
     .path = {"organization", "rename"},
     .operands = {"organization", "name"}},
    {.id = CommandId::TeamList,
     .path = {"team", "list"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::TeamShow,
     .path = {"team", "show"},
     .operands = {"team"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::TeamCreate,
     .path = {"team", "create"},
     .operands = {"name"},
     .valueOptions = {"organization", "slug"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::TeamRename,
     .path = {"team", "rename"},
     .operands = {"team", "name"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::TeamMemberList,
     .path = {"team", "member", "list"},
     .operands = {"team"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::TeamMemberAdd,
     .path = {"team", "member", "add"},
     .operands = {"team"},
     .valueOptions = {"organization", "email"},
     .requiredOptions = {"organization", "email"}},
    {.id = CommandId::TeamMemberRemove,
     .path = {"team", "member", "remove"},
     .operands = {"team", "member"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"},
     .flags = {"yes"}},
    {.id = CommandId::AccessCatalog, .path = {"access", "catalog"}},
    {.id = CommandId::AccessCapabilities,
     .path = {"access", "capabilities"},
     .valueOptions = {"resource"}},
    {.id = CommandId::AccessDecision,
     .path = {"access", "decision"},
     .valueOptions = {"permission", "resource"},
     .requiredOptions = {"permission", "resource"}},
    {.id = CommandId::RoleList,
     .path = {"role", "list"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::RoleShow,
     .path = {"role", "show"},
     .operands = {"role"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::RolePreview,
     .path = {"role", "preview"},
     .valueOptions = {"organization", "file"},
     .requiredOptions = {"organization", "file"}},
    {.id = CommandId::RoleCreate,
     .path = {"role", "create"},
     .operands = {"name"},
     .valueOptions = {"organization", "file"},
     .requiredOptions = {"organization", "file"}},
    {.id = CommandId::RoleUpdate,
     .path = {"role", "update"},
     .operands = {"role"},
     .valueOptions = {"organization", "file"},
     .requiredOptions = {"organization", "file"}},
    {.id = CommandId::RoleDuplicate,
     .path = {"role", "duplicate"},
     .operands = {"role", "name"},
     .valueOptions = {"organization", "description"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::RoleDelete,
     .path = {"role", "delete"},
     .operands = {"role"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"},
     .flags = {"yes"}},
    {.id = CommandId::GrantList,
     .path = {"grant", "list"},
     .valueOptions = {"organization", "scope"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::GrantCreate,
     .path = {"grant", "create"},
     .valueOptions = {"organization", "file"},
     .requiredOptions = {"organization", "file"}},
    {.id = CommandId::GrantUpdate,
     .path = {"grant", "update"},
     .operands = {"grant"},
     .valueOptions = {"organization", "file"},
     .requiredOptions = {"organization", "file"}},
    {.id = CommandId::GrantRevoke,
     .path = {"grant", "revoke"},
     .operands = {"grant"},
     .valueOptions = {"organization"},
     .requiredOptions = {"organization"},
     .flags = {"yes"}},
    {.id = CommandId::GrantEffective,
     .path = {"grant", "effective"},
     .valueOptions = {"organization", "principal", "resource"},
     .requiredOptions = {"organization", "principal", "resource"}},
    {.id = CommandId::GrantPrincipals,
     .path = {"grant", "principals"},
     .valueOptions = {"organization", "query"},
     .requiredOptions = {"organization"}},
    {.id = CommandId::ProjectList, .path = {"project", "list"}},
    {.id = CommandId::ProjectShow, .path = {"project", "show"}, .operands = {"project"}},
    {.id = CommandId::ProjectCreate,
     .path = {"project", "create"},
     .operands = {"name"},
     .flags = {"git"}},
    {.id = CommandId::ProjectUpdate,
     .path = {"project", "update"},
     .operands = {"project"},
     .valueOptions = {"name", "description", "pr-validation-pipeline", "require-pull-request",
                      "require-orvik-findings-resolved"}},
    {.id = CommandId::ProjectDelete,
     .path = {"project", "delete"},
     .operands = {"project"},
     .flags = {"yes"}},
    {.id = CommandId::RepositoryShow, .path = {"repository", "show"}, .operands = {"project"}},
    {.id = CommandId::RepositoryEnable, .path = {"repository", "enable"}, .operands = {"project"}},
    {.id = CommandId::RepositoryTree,
     .path = {"repository", "tree"},
     .operands = {"project"},
     .valueOptions = {"path"}},
    {.id = CommandId::ActionList, .path = {"action", "list"}, .valueOptions = {"category"}},
    {.id = CommandId::ActionShow, .path = {"action", "show"}, .operands = {"action-code"}},
    {.id = CommandId::RegistryShow, .path = {"registry", "show"}, .operands = {"project"}},
    {.id = CommandId::RegistryEnable, .path = {"registry", "enable"}, .operands = {"project"}},
    {.id = CommandId::RegistryCleanup,
     .path = {"registry", "cleanup"},
     .operands = {"project"},
     .valueOptions = {"keep"},
     .flags = {"apply", "yes"}},
    {.id = CommandId::RegistryUpdate,
     .path = {"registry", "update"},
     .operands = {"project"},
     .valueOptions = {"visibility", "quota-policy", "quota-gb"},
     .requiresAnyOption = true},
    {.id = CommandId::RegistryRepositories,
     .path = {"registry", "repositories"},
     .operands = {"project"}},
    {.id = CommandId::RegistryDisable,
     .path = {"registry", "disable"},
     .operands = {"project"},
     .flags = {"yes"}},
    {.id = CommandId::RegistryTokenList,
     .path = {"registry", "token", "list"},
     .operands = {"project"}},
    {.id = CommandId::RegistryTokenCreate,
     .path = {"registry", "token", "create"},
     .operands = {"project", "name"},
     .valueOptions = {"permissions", "expires-at"},
     .requiredOptions = {"permissions"}},
    {.id = CommandId::RegistryTokenRevoke,
     .path = {"registry", "token", "revoke"},
     .operands = {"project", "token"},
     .flags = {"yes"}},
    {.id = CommandId::PipelineList, .path = {"pipeline", "list"}, .valueOptions = {"project"}},
    {.id = CommandId::PipelineShow, .path = {"pipeline", "show"}, .operands = {"pipeline"}},
    {.id = CommandId::PipelineCreate,
     .path = {"pipeline", "create"},
     .operands = {"name"},
     .valueOptions = {"project"},
     .requiredOptions = {"project"}},
    {.id = CommandId::PipelineValidate,
     .path = {"pipeline", "validate"},
     .valueOptions = {"file"},
     .requiredOptions = {"file"}},
    {.id = CommandId::PipelineUpdate,
     .path = {"pipeline", "update"},
     .operands = {"pipeline"},
     .valueOptions = {"file", "message", "title", "description", "branch", "pull-request"},
     .requiredOptions = {"file"},
     .flags = {"pr"}},
    {.id = CommandId::PipelineExport,
     .path = {"pipeline", "export"},
     .operands = {"pipeline"},
     .valueOptions = {"file"}},
    {.id = CommandId::PipelineRun,
     .path = {"pipeline", "run"},
     .operands = {"pipeline"},
     .flags = {"follow"}},
    {.id = CommandId::PipelineConfigure,
     .path = {"pipeline", "configure"},
     .operands = {"pipeline"},
     .valueOptions = {"continue-on-error", "runner"},
     .requiresAnyOption = true},
    {.id = CommandId::PipelineDelete,
     .path = {"pipeline", "delete"},
     .operands = {"pipeline"},
     .flags = {"yes"}},
    {.id = CommandId::PrList,
     .path = {"pr", "list"},
     .valueOptions = {"project", "status"},
     .requiredOptions = {"project"}},
    {.id = CommandId::PrShow, .path = {"pr", "show"}, .operands = {"pull-request"}},
    {.id = CommandId::PrMerge,
     .path = {"pr", "merge"},
     .operands = {"pull-request"},
     .valueOptions = {"message"}},
    {.id = CommandId::PrClose, .path = {"pr", "close"}, .operands = {"pull-request"}},
    {.id = CommandId::PipelineAttachSecretGroup,
     .path = {"pipeline", "attach-secret-group"},
     .operands = {"pipeline", "secret-group"}},
    {.id = CommandId::PipelineDetachSecretGroup,
     .path = {"pipeline", "detach-secret-group"},
     .operands = {"pipeline"}},
    {.id = CommandId::PipelineAttachVariableGroup,
     .path = {"pipeline", "attach-variable-group"},
     .operands = {"pipeline", "variable-group"}},
    {.id = CommandId::PipelineDetachVariableGroup,
     .path = {"pipeline", "detach-variable-group"},
     .operands = {"pipeline"}},
    {.id = CommandId::VariableGroupList, .path = {"variable-group", "list"}},
    {.id = CommandId::VariableGroupShow, .path = {"variable-group", "show"}, .operands = {"group"}},
    {.id = CommandId::VariableGroupCreate,
     .path = {"variable-group", "create"},
     .operands = {"name"},
     .valueOptions = {"description"}},
    {.id = CommandId::VariableGroupSet,
     .path = {"variable-group", "set"},
     .operands = {"group", "name=value"}},
    {.id = CommandId::VariableGroupUnset,
     .path = {"variable-group", "unset"},
     .operands = {"group", "name"}},
    {.id = CommandId::VariableGroupDelete,
     .path = {"variable-group", "delete"},
     .operands = {"group"},
     .flags = {"yes"}},
    {.id = CommandId::SecretGroupList, .path = {"secret-group", "list"}},
    {.id = CommandId::SecretGroupShow, .path = {"secret-group", "show"}, .operands = {"group"}},
    {.id = CommandId::SecretGroupCreate,
     .path = {"secret-group", "create"},
     .operands = {"name"},
     .valueOptions = {"description"}},
    {.id = CommandId::SecretGroupSet,
     .path = {"secret-group", "set"},
     .operands = {"group", "name"},
     .flags = {"stdin"}},
    {.id = CommandId::SecretGroupUnset,
     .path = {"secret-group", "unset"},
     .operands = {"group", "name"}},
    {.id = CommandId::SecretGroupDelete,
     .path = {"secret-group", "delete"},
     .operands = {"group"},
     .flags = {"yes"}},
    {.id = CommandId::AgentList, .path = {"agent", "list"}},
    {.id = CommandId::AgentEnrollmentToken,
     .path = {"agent", "enrollment-token"},
     .operands = {"name"},
     .valueOptions = {"expires-in"}},
    {.id = CommandId::AgentDelete,
     .path = {"agent", "delete"},
     .operands = {"agent"},
     .flags = {"yes"}},
    {.id = CommandId::TargetList, .path = {"target", "list"}},
    {.id = CommandId::TargetShow, .path = {"target", "show"}, .operands = {"target"}},
    {.id = CommandId::TargetCreate,
     .path = {"target", "create"},
     .operands = {"name"},
     .valueOptions = {"agent", "reference", "kind", "strategy", "config"},
     .requiredOptions = {"reference", "kind", "strategy", "config"}},
    {.id = CommandId::TargetUpdate,
     .path = {"target", "update"},
     .operands = {"target"},
     .valueOptions = {"agent", "name", "reference", "kind", "strategy", "config"},
     .flags = {"clear-agent"}},
    {.id = CommandId::TargetDisable, .path = {"target", "disable"}, .operands = {"target"}},
    {.id = CommandId::TargetEnable, .path = {"target", "enable"}, .operands = {"target"}},
    {.id = CommandId::RunList, .path = {"run", "list"}, .valueOptions = {"pipeline"}},
    {.id = CommandId::RunShow, .path = {"run", "show"}, .operands = {"run"}},
    {.id = CommandId::RunLogs, .path = {"run", "logs"}, .operands = {"run"}, .flags = {"follow"}},
    {.id = CommandId::RunReports, .path = {"run", "reports"}, .operands = {"run"}},
    {.id = CommandId::RunCancel, .path = {"run", "cancel"}, .operands = {"run"}},
    {.id = CommandId::DashboardShow, .path = {"dashboard", "show"}},
    {.id = CommandId::DashboardRecent, .path = {"dashboard", "recent"}},
    {.id = CommandId::DashboardPipelines, .path = {"dashboard", "pipelines"}},
    {.id = CommandId::UpdateCheck,
     .path = {"update", "check"},
     .valueOptions = {"release-server", "manifest-path"}},
}};
#pragma GCC diagnostic pop

namespace {

constexpr bool startsWith(Words words, Words prefix) {
    return prefix.size() <= words.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

constexpr bool everyIdOnce() {
    std::array<bool, commandCount> seen{};
    for (const CommandSpec& entry : commandCatalogue) {
        const auto index = static_cast<std::size_t>(entry.id);
        if (index >= commandCount || seen[index]) {
            return false;
        }
        seen[index] = true;
    }
    return true;
}

constexpr bool noPathIsPrefixOfAnother() {
    for (const CommandSpec& first : commandCatalogue) {
        for (const CommandSpec& second : commandCatalogue) {
            if (&first != &second && startsWith(second.path.view(), first.path.view())) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool requiredOptionsTakeValues() {
    return std::all_of(commandCatalogue.begin(), commandCatalogue.end(), [](const CommandSpec& e) {
        return std::all_of(e.requiredOptions.begin(), e.requiredOptions.end(),
                           [&](std::string_view name) { return e.valueOptions.contains(name); });
    });
}

// The parser tells flags from value options by name alone, whatever the command, so no name may be
// a flag in one place and take a value in another.
constexpr bool noNameIsBothFlagAndValueOption() {
    const auto takesValue = [](std::string_view name) {
        return globalOptions.valueOptions.contains(name) ||
               std::any_of(
                   commandCatalogue.begin(), commandCatalogue.end(),
                   [&](const CommandSpec& entry) { return entry.valueOptions.contains(name); });
    };
    const auto flagTakesValue = [&](const auto& flags) {
        return std::any_of(flags.begin(), flags.end(), takesValue);
    };
    return !flagTakesValue(globalOptions.flags) &&
           std::none_of(commandCatalogue.begin(), commandCatalogue.end(),
                        [&](const CommandSpec& entry) { return flagTakesValue(entry.flags); });
}

// "At least one of its options" needs options to choose from, and none that is always required.
constexpr bool anyOptionCommandsHaveOnlyOptionalOnes() {
    return std::all_of(commandCatalogue.begin(), commandCatalogue.end(), [](const CommandSpec& e) {
        return !e.requiresAnyOption || (!e.valueOptions.empty() && e.requiredOptions.empty());
    });
}

static_assert(everyIdOnce());
static_assert(noPathIsPrefixOfAnother());
static_assert(requiredOptionsTakeValues());
static_assert(noNameIsBothFlagAndValueOption());
static_assert(anyOptionCommandsHaveOnlyOptionalOnes());

}  // namespace

const CommandSpec* findExact(Words words) {
    for (const CommandSpec& entry : commandCatalogue) {
        if (std::ranges::equal(entry.path.view(), words)) {
            return &entry;
        }
    }
    return nullptr;
}

const CommandSpec* findLongestPrefix(Words words) {
    const CommandSpec* best = nullptr;
    for (const CommandSpec& entry : commandCatalogue) {
        if (startsWith(words, entry.path.view()) &&
            (best == nullptr || entry.path.size() > best->path.size())) {
            best = &entry;
        }
    }
    return best;
}

bool hasPathStartingWith(Words words) {
    return std::any_of(
        commandCatalogue.begin(), commandCatalogue.end(),
        [&](const CommandSpec& entry) { return startsWith(entry.path.view(), words); });
}

const CommandSpec& commandSpecOf(CommandId id) {
    const auto found = std::find_if(commandCatalogue.begin(), commandCatalogue.end(),
                                    [&](const CommandSpec& entry) { return entry.id == id; });
    if (found == commandCatalogue.end()) {
        throw std::logic_error("unsupported Velm command");
    }
    return *found;
}

bool isFlagName(std::string_view name) {
    return name == "help" || globalOptions.flags.contains(name) ||
           std::any_of(commandCatalogue.begin(), commandCatalogue.end(),
                       [&](const CommandSpec& entry) { return entry.flags.contains(name); });
}

std::string joinWords(Words words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            joined += ' ';
        }
        joined += words[i];
    }
    return joined;
}

}  // namespace velmora::velm::cli
