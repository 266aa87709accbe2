#pragma once

#include <string_view>

#include "output/column_table.hpp"
#include "output/output_writer.hpp"
#include "records/group.hpp"

namespace velmora::velm::output {

/// Variable groups or secret groups, one row each.
template <typename Group>
StreamedListPrinter<Group> groupsPrinter(const OutputWriter& writer);

/// The group, then its variables with their values.
void renderVariableGroup(const OutputWriter& writer, const records::VariableGroup& group,
                         std::string_view json);

/// The group, then its secrets with whether each is configured; values are never shown.
void renderSecretGroup(const OutputWriter& writer, const records::SecretGroup& group,
                       std::string_view json);

}  // namespace velmora::velm::output
