#include "output/group_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::SecretEntry;
using records::SecretGroup;
using records::Variable;
using records::VariableGroup;

// Both kinds of group print alike.
template <typename Group>
const ColumnTable<Group>& groupTable() {
    static const ColumnTable<Group> table{{
        {"ID", [](const Group& g) { return g.id; }},
        {"NAME", [](const Group& g) { return g.name; }},
        {"DESCRIPTION", [](const Group& g) { return orDash(g.description); }},
    }};
    return table;
}

const ColumnTable<Variable> kVariables{{
    {"VARIABLE ID", [](const Variable& v) { return v.id; }},
    {"NAME", [](const Variable& v) { return v.name; }},
    {"VALUE", [](const Variable& v) { return v.value; }},
}};

const ColumnTable<SecretEntry> kSecrets{{
    {"SECRET ID", [](const SecretEntry& s) { return s.id; }},
    {"NAME", [](const SecretEntry& s) { return s.name; }},
    {"CONFIGURED", [](const SecretEntry& s) { return yesNo(s.configured); }},
}};

/// The group's own row, then its entries as a second table when it has any.
template <typename Group, typename Entry>
void renderGroupWithEntries(const OutputWriter& writer, const Group& group,
                            const std::vector<Entry>& entries, const ColumnTable<Entry>& table,
                            std::string_view json) {
    renderDetail(writer, group, json, groupTable<Group>(), [&] {
        if (!entries.empty()) {
            writer.writeLine("");
            printTableOf(writer, entries, table);
        }
    });
}

}  // namespace

template <typename Group>
StreamedListPrinter<Group> groupsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Group>(writer, groupTable<Group>());
}

template StreamedListPrinter<VariableGroup> groupsPrinter(const OutputWriter& writer);
template StreamedListPrinter<SecretGroup> groupsPrinter(const OutputWriter& writer);

void renderVariableGroup(const OutputWriter& writer, const VariableGroup& group,
                         std::string_view json) {
    renderGroupWithEntries(writer, group, group.variables, kVariables, json);
}

void renderSecretGroup(const OutputWriter& writer, const SecretGroup& group,
                       std::string_view json) {
    renderGroupWithEntries(writer, group, group.secrets, kSecrets, json);
}

}  // namespace velmora::velm::output
