#pragma once

#include <string>
#include <vector>

namespace velmora::velm::platform {

/// The program's arguments after its name, as UTF-8. Windows hands them over as UTF-16 (the
/// narrow argv there is in the ANSI code page and loses letters it cannot spell).
std::vector<std::string> programArguments(int argc, char** argv);

/// Makes standard output and error carry the program's UTF-8 bytes unchanged: on Windows the
/// console shows UTF-8 and the streams are binary, so a line ends with a line feed, not CR LF,
/// as everywhere else. Standard input is binary too, so redirected input arrives unchanged.
void prepareStandardStreams();

}  // namespace velmora::velm::platform
