#pragma once

#include <exception>
#include <ostream>
#include <string_view>

namespace velmora::velm::application {

/// Reports a usage error found on the command line itself, before any command ran.
void reportUsageError(std::ostream& err, bool json, std::string_view message);

/// Reports a failure that escaped a command and returns the exit status: a failure the service
/// answered with gets its code's report and status, usage errors (std::invalid_argument) give 2
/// and everything else is an internal error with status 1.
int reportEscapedFailure(const std::exception& failure, bool json, std::ostream& err);

}  // namespace velmora::velm::application
