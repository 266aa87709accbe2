#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::velm::output {

/// The columns a terminal gives UTF-8 text: one per character, two for East Asian wide ones and
/// emoji, none for combining marks, so that names with non-ASCII letters line up in tables.
/// Bytes that are not UTF-8 count one each.
std::size_t displayWidth(std::string_view text);

}  // namespace velmora::velm::output
