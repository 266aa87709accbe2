#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace velmora::velm::application {

/// What a positional operand or an option's value may be, as completion offers it. Every
/// operand and every value option of the catalogue names one, so a new command completes from
/// its row alone.
enum class CandidateKind : std::uint8_t {
    /// Anything the user types (a new name, a message, a number): nothing to offer.
    Text,
    /// A path on this machine, which the shell's own file completion offers.
    File,
    Shell,
    OutputFormat,
    Boolean,
    TargetKind,
    UpdateStrategy,
    RegistryVisibility,
    QuotaPolicy,
    RegistryPermission,
    HttpMethod,
    /// A local profile.
    Profile,
    // Resources the service lists, completed from it; they stay last (isServiceKind).
    Workspace,
    Organization,
    Team,
    Role,
    Project,
    Pipeline,
    Run,
    VariableGroup,
    SecretGroup,
    Agent,
    Target,
};

/// An option name with the kind of its value.
struct OptionKind {
    std::string_view name;
    CandidateKind kind = CandidateKind::Text;
};

/// A short list held inline, so that constant catalogue rows need no allocation.
template <typename Item, std::size_t Capacity>
class InlineList {
  public:
    constexpr InlineList() = default;

    // Not explicit: catalogue rows are written as braced lists.
    constexpr InlineList(std::initializer_list<Item> items) {
        if (items.size() > Capacity) {
            throw std::length_error("too many items for an inline list");
        }
        std::copy(items.begin(), items.end(), items_.begin());
        size_ = items.size();
    }

    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const Item* begin() const { return items_.data(); }
    constexpr const Item* end() const { return items_.data() + size_; }
    constexpr const Item& operator[](std::size_t index) const { return items_[index]; }

  private:
    std::array<Item, Capacity> items_{};
    std::size_t size_ = 0;
};

/// The kinds of a command's operands, one per operand, in order.
template <std::size_t Capacity>
using OperandKinds = InlineList<CandidateKind, Capacity>;

/// The kinds of a command's value options, one per option, in any order.
template <std::size_t Capacity>
using OptionKinds = InlineList<OptionKind, Capacity>;

/// The kind given for `name`, or Text when the list has none.
template <std::size_t Capacity>
constexpr CandidateKind kindOf(const OptionKinds<Capacity>& kinds, std::string_view name) {
    for (const OptionKind& entry : kinds) {
        if (entry.name == name) {
            return entry.kind;
        }
    }
    return CandidateKind::Text;
}

/// Whether every name in `names` has exactly one kind in `kinds` and `kinds` names nothing else.
template <typename Names, std::size_t Capacity>
constexpr bool kindsMatchNames(const Names& names, const OptionKinds<Capacity>& kinds) {
    if (kinds.size() != names.size()) {
        return false;
    }
    return std::all_of(names.begin(), names.end(), [&](std::string_view name) {
        return std::count_if(kinds.begin(), kinds.end(),
                             [&](const OptionKind& entry) { return entry.name == name; }) == 1;
    });
}

}  // namespace velmora::velm::application
