#pragma once

#include <memory>
#include <string_view>

#include "application/port/json_filter.hpp"

namespace velmora::velm::infrastructure::jq {

/// A JsonFilter running a jq program with libjq, which parses each document itself. Throws
/// std::invalid_argument "--jq expression does not compile: <jq's first message>".
std::unique_ptr<application::port::JsonFilter> compileJqFilter(std::string_view expression);

}  // namespace velmora::velm::infrastructure::jq
