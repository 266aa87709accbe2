/*
 * Declares how access-control replies are printed: four renderers take a decoded record together
 * with its JSON text, while principals get a printer that is filled as they arrive.
 */
#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/access.hpp"

namespace velmora::velm::output {

// In JSON mode each renderer prints `json` unchanged; it never parses it.

void renderAuthorizationCatalog(const OutputWriter& writer,
                                const records::AuthorizationCatalog& catalog,
                                std::string_view json);

// Quiet mode prints the allowed permissions, one per line, and leaves the decisions out.
void renderCapabilities(const OutputWriter& writer, const records::Capabilities& capabilities,
                        std::string_view json);

/// Quiet mode prints "allowed" or "denied".
void renderAuthorizationDecision(const OutputWriter& writer,
                                 const records::AuthorizationDecision& decision,
                                 std::string_view json);

void renderEffectivePermissions(const OutputWriter& writer,
                                const records::EffectivePermissions& effective,
                                std::string_view json);

// Call `add` for each principal, then `print` once with the JSON text; nothing is written before
// that. `writer` must outlive the returned printer.
StreamedListPrinter<records::Principal> principalsPrinter(const OutputWriter& writer);

}  // namespace velmora::velm::output
