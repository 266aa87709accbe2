#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string_view>

namespace velmora::velm::application {

/// A short list of names held inline, so that constant tables of them need no allocation.
/// `Sorted` lists keep their names in ascending bytewise order whatever order they were written in.
template <std::size_t Capacity, bool Sorted>
class InlineNames {
  public:
    constexpr InlineNames() = default;

    // Not explicit: catalogue entries are written as braced lists of literals.
    constexpr InlineNames(std::initializer_list<std::string_view> names) {
        if (names.size() > Capacity) {
            throw std::length_error("too many names for an inline name list");
        }
        std::copy(names.begin(), names.end(), names_.begin());
        size_ = names.size();
        if constexpr (Sorted) {
            std::sort(names_.begin(), names_.begin() + size_);
        }
    }

    constexpr std::size_t size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const std::string_view* begin() const { return names_.data(); }
    constexpr const std::string_view* end() const { return names_.data() + size_; }
    constexpr std::string_view operator[](std::size_t index) const { return names_[index]; }
    constexpr std::span<const std::string_view> view() const { return {begin(), size_}; }

    constexpr bool contains(std::string_view name) const {
        return std::find(begin(), end(), name) != end();
    }

  private:
    std::array<std::string_view, Capacity> names_{};
    std::size_t size_ = 0;
};

/// Words in the order given (command paths, operand names).
template <std::size_t Capacity>
using WordList = InlineNames<Capacity, false>;

/// An ordered set of option names.
template <std::size_t Capacity>
using NameSet = InlineNames<Capacity, true>;

/// Whether `words` begins with every word of `prefix`, in order (command paths).
constexpr bool startsWith(std::span<const std::string_view> words,
                          std::span<const std::string_view> prefix) {
    return prefix.size() <= words.size() && std::equal(prefix.begin(), prefix.end(), words.begin());
}

}  // namespace velmora::velm::application
