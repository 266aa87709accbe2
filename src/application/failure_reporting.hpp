#pragma once

#include <exception>
#include <ostream>
#include <string_view>

#include "application/port/api_error.hpp"

namespace velmora::velm::application {

/// Reports a usage error found on the command line itself, before any command ran.
void reportUsageError(std::ostream& err, bool json, std::string_view message);

/// Reports a failure that escaped a command and returns the exit status: usage errors
/// (std::invalid_argument) give 2 and everything else is an internal error with status 1.
int reportEscapedFailure(const std::exception& failure, bool json, std::ostream& err);

/// Reports a failure the service answered with and returns the exit status its code maps to.
int reportServiceFailure(const ApiError& failure, bool json, std::ostream& err);

}  // namespace velmora::velm::application
