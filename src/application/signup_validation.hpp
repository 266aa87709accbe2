#pragma once

#include <string_view>

namespace velmora::velm::application {

/// Something "@" something "." something, with no whitespace and exactly one "@".
bool isValidEmail(std::string_view email);

/// 4 to 40 letters, digits, ".", "_" or "-", beginning and ending with a letter or digit.
bool isValidHandle(std::string_view handle);

}  // namespace velmora::velm::application
