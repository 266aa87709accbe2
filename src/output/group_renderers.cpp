#include "output/group_renderers.hpp"

#include <string>
#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::SecretEntry;
using records::SecretGroup;
using records::Variable;
using records::VariableGroup;

const TableRow kGroupHeaders = {"ID", "NAME", "DESCRIPTION"};

template <typename Group>
TableRow groupRow(const Group& group) {
    return {group.id, group.name, orDash(group.description)};
}

template <typename Group>
void renderGroupList(const OutputWriter& writer, const std::vector<Group>& groups,
                     std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        for (const Group& group : groups) {
            writer.writeJson(group.id + '\n');
        }
    } else {
        std::vector<TableRow> rows;
        rows.reserve(groups.size());
        for (const Group& group : groups) {
            rows.push_back(groupRow(group));
        }
        writer.printTable(kGroupHeaders, rows);
    }
}

/// The group's own row, then its entries as a second table when it has any.
template <typename Group, typename Entry, typename MakeRow>
void renderGroupWithEntries(const OutputWriter& writer, const Group& group,
                            const std::vector<Entry>& entries, const TableRow& entryHeaders,
                            MakeRow makeRow, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writer.writeJson(group.id + '\n');
        return;
    }
    writer.printTable(kGroupHeaders, {groupRow(group)});
    if (entries.empty()) {
        return;
    }
    std::vector<TableRow> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries) {
        rows.push_back(makeRow(entry));
    }
    writer.writeLine("");
    writer.printTable(entryHeaders, rows);
}

}  // namespace

void renderGroups(const OutputWriter& writer, const std::vector<VariableGroup>& groups,
                  std::string_view json) {
    renderGroupList(writer, groups, json);
}

void renderGroups(const OutputWriter& writer, const std::vector<SecretGroup>& groups,
                  std::string_view json) {
    renderGroupList(writer, groups, json);
}

void renderVariableGroup(const OutputWriter& writer, const VariableGroup& group,
                         std::string_view json) {
    renderGroupWithEntries(
        writer, group, group.variables, {"VARIABLE ID", "NAME", "VALUE"},
        [](const Variable& variable) -> TableRow {
            return {variable.id, variable.name, variable.value};
        },
        json);
}

void renderSecretGroup(const OutputWriter& writer, const SecretGroup& group,
                       std::string_view json) {
    renderGroupWithEntries(
        writer, group, group.secrets, {"SECRET ID", "NAME", "CONFIGURED"},
        [](const SecretEntry& secret) -> TableRow {
            return {secret.id, secret.name, yesNo(secret.configured)};
        },
        json);
}

}  // namespace velmora::velm::output
