#pragma once

#include <string_view>

#include "output/output_writer.hpp"
#include "records/auth.hpp"

namespace velmora::velm::output {

/// The signed-in user; `json` is printed unchanged in JSON mode.
void renderUser(const OutputWriter& writer, const records::User& user, std::string_view json);

}  // namespace velmora::velm::output
