#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/password_reader.hpp"

namespace velmora::velm::platform {

/// Writes the prompt to `err` and reads a password. When `input` (a HANDLE) is a console, the
/// keys are read from it one at a time with echo off and a newline is written to `err`
/// afterwards; otherwise one line is read from `in` and returned unchanged.
std::string readPassword(std::string_view prompt, std::istream& in, std::ostream& err, void* input);

}  // namespace velmora::velm::platform
