#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/access.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

/// A one-row table, followed by the description when there is one.
void renderRole(const OutputWriter& writer, const application::port::Role& role,
                std::string_view json);

void renderRoles(const OutputWriter& writer, const std::vector<application::port::Role>& roles,
                 std::string_view json);

void renderRolePreview(const OutputWriter& writer, const application::port::RolePreview& preview,
                       std::string_view json);

}  // namespace velmora::velm::output
