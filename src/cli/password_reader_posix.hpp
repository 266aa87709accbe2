#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace velmora::velm::platform {

/// Collects the keys of a hidden entry until carriage return or line feed: backspace and delete
/// erase the last character, printable ASCII is kept, every other key is ignored. Throws
/// std::runtime_error("cannot read password") when the keys run out first.
std::string collectHiddenKeys(std::istream& keys);

/// Writes the prompt to `err` and reads a password from `in`. When `inputFd` is a terminal the
/// keys are read one at a time with echo off and a newline is written to `err` afterwards;
/// otherwise one line is read and returned unchanged.
std::string readPassword(std::string_view prompt, std::istream& in, std::ostream& err, int inputFd);

/// The console password reader: standard input, standard error.
std::string readConsolePassword(std::string_view prompt);

}  // namespace velmora::velm::platform
