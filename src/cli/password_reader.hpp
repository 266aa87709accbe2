#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace velmora::velm::platform {

/// Collects the keys of a hidden entry until carriage return or line feed: backspace and delete
/// erase the last character, printable ASCII is kept, every other key is ignored. Throws
/// std::runtime_error("cannot read password") when the keys run out first.
std::string collectHiddenKeys(std::istream& keys);

/// One line of redirected input, without its line feed and otherwise unchanged. Throws
/// std::runtime_error("cannot read password") when the stream has failed.
std::string readPasswordLine(std::istream& in);

/// The console password reader: writes the prompt to standard error and reads from standard
/// input, keys without echo from a terminal or console, else one line.
std::string readConsolePassword(std::string_view prompt);

}  // namespace velmora::velm::platform
