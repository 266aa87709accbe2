#pragma once

#include <string_view>

#include "application/port/records/auth.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

/// The signed-in user; `json` is printed unchanged in JSON mode.
void renderUser(const OutputWriter& writer, const application::port::User& user,
                std::string_view json);

}  // namespace velmora::velm::output
