#pragma once

#include <string>
#include <string_view>

namespace velmora::velm::cli {

/// The velm(1) manual page in man(7) format: every catalogue command by its usage line, the
/// global options, the environment variables and files velm reads, and its exit statuses.
std::string manualPage(std::string_view version);

}  // namespace velmora::velm::cli
