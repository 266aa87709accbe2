#pragma once

#include <string_view>
#include <vector>

#include "application/port/records/access.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

void renderAuthorizationCatalog(const OutputWriter& writer,
                                const application::port::AuthorizationCatalog& catalog,
                                std::string_view json);

void renderCapabilities(const OutputWriter& writer,
                        const application::port::Capabilities& capabilities, std::string_view json);

/// Quiet mode prints "allowed" or "denied".
void renderAuthorizationDecision(const OutputWriter& writer,
                                 const application::port::AuthorizationDecision& decision,
                                 std::string_view json);

void renderEffectivePermissions(const OutputWriter& writer,
                                const application::port::EffectivePermissions& effective,
                                std::string_view json);

void renderPrincipals(const OutputWriter& writer,
                      const std::vector<application::port::Principal>& principals,
                      std::string_view json);

}  // namespace velmora::velm::output
