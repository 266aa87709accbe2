#include "output/workspace_renderers.hpp"

#include "output/record_table_rendering.hpp"

namespace velmora::velm::output {
namespace {

using records::Workspace;

const std::string& idOf(const Workspace& workspace) {
    return workspace.id;
}

}  // namespace

void renderWorkspace(const OutputWriter& writer, const Workspace& workspace,
                     std::string_view json) {
    renderRecordRow(writer, workspace, json, {"ID", "NAME", "SLUG", "ROLE"}, idOf,
                    [](const Workspace& w) -> TableRow {
                        return {w.id, w.name, w.slug, w.role};
                    });
}

void renderWorkspaces(const OutputWriter& writer, const std::vector<Workspace>& workspaces,
                      std::string_view json) {
    renderRecordRows(writer, workspaces, json, {"ID", "NAME", "SLUG", "ROLE", "PERSONAL"}, idOf,
                     [](const Workspace& w) -> TableRow {
                         return {w.id, w.name, w.slug, w.role, yesNo(w.personal)};
                     });
}

}  // namespace velmora::velm::output
