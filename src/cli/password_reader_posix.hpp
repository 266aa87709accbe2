#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/password_reader.hpp"

namespace velmora::velm::platform {

/// Writes the prompt to `err` and reads a password from `in`. When `inputFd` is a terminal the
/// keys are read one at a time with echo off and a newline is written to `err` afterwards;
/// otherwise one line is read and returned unchanged.
std::string readPassword(std::string_view prompt, std::istream& in, std::ostream& err, int inputFd);

}  // namespace velmora::velm::platform
