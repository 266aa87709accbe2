#pragma once

#include <string_view>
#include <vector>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/registry.hpp"

namespace velmora::velm::output {

void renderRegistry(const OutputWriter& writer, const records::Registry& registry,
                    std::string_view json);

/// One row per stored artifact; a repository without artifacts still gets a row.
void renderRegistryRepositories(const OutputWriter& writer,
                                const std::vector<records::RegistryRepository>& repositories,
                                std::string_view json);

/// A summary line (what was or would be deleted), then the images it concerns.
void renderRegistryCleanup(const OutputWriter& writer, const records::RegistryCleanupResult& result,
                           std::string_view json);

StreamedListPrinter<records::RegistryToken> registryTokensPrinter(const OutputWriter& writer);

/// The token the service just created. Its secret is shown here once and nowhere else; quiet mode
/// prints only the secret so that scripts can capture it.
void renderCreatedRegistryToken(const OutputWriter& writer, const records::RegistryToken& token,
                                std::string_view json);

}  // namespace velmora::velm::output
