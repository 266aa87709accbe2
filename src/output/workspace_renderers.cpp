#include "output/workspace_renderers.hpp"

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Workspace;

const ColumnTable<Workspace> kWorkspace{{
    {"ID", [](const Workspace& w) { return w.id; }},
    {"NAME", [](const Workspace& w) { return w.name; }},
    {"SLUG", [](const Workspace& w) { return w.slug; }},
    {"ROLE", [](const Workspace& w) { return w.role; }},
}};

// The list also says which workspace is the personal one.
const ColumnTable<Workspace> kWorkspaces{{
    {"ID", [](const Workspace& w) { return w.id; }},
    {"NAME", [](const Workspace& w) { return w.name; }},
    {"SLUG", [](const Workspace& w) { return w.slug; }},
    {"ROLE", [](const Workspace& w) { return w.role; }},
    {"PERSONAL", [](const Workspace& w) { return yesNo(w.personal); }},
}};

}  // namespace

void renderWorkspace(const OutputWriter& writer, const Workspace& workspace,
                     std::string_view json) {
    renderDetail(writer, workspace, json, kWorkspace);
}

StreamedListPrinter<Workspace> workspacesPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Workspace>(writer, kWorkspaces);
}

}  // namespace velmora::velm::output
