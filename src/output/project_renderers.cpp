#include "output/project_renderers.hpp"

#include <string>
#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::Action;
using records::Project;
using records::RepositoryTree;

}  // namespace

void renderProject(const OutputWriter& writer, const Project& project, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(project.id + '\n');
    } else {
        writer.printTable({"ID", "NAME", "GIT", "REPOSITORY"},
                          {{project.id, project.name, yesNo(project.gitRepositoryEnabled),
                            orDash(project.repositoryId)}});
    }
}

void renderProjects(const OutputWriter& writer, const std::vector<Project>& projects,
                    std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    std::vector<TableRow> rows;
    for (const Project& project : projects) {
        if (writer.isQuiet()) {
            writer.writeJson(project.id + '\n');
        } else {
            rows.push_back({project.id, project.name, yesNo(project.gitRepositoryEnabled),
                            project.gitRepositoryStatus.value_or("")});
        }
    }
    if (!writer.isQuiet()) {
        writer.printTable({"ID", "NAME", "GIT", "REPOSITORY STATUS"}, rows);
    }
}

void renderRepositoryTree(const OutputWriter& writer, const RepositoryTree& tree,
                          std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    std::vector<TableRow> rows;
    for (const auto& entry : tree.entries) {
        if (writer.isQuiet()) {
            writer.writeJson(entry.path + '\n');
        } else {
            rows.push_back({entry.type, entry.path,
                            entry.size ? std::to_string(*entry.size) : std::string("-")});
        }
    }
    if (!writer.isQuiet()) {
        writer.printTable({"TYPE", "PATH", "SIZE"}, rows);
    }
}

void renderAction(const OutputWriter& writer, const Action& action, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        writer.writeJson(action.code + '\n');
        return;
    }
    writer.printTable({"CODE", "NAME", "CATEGORY", "FORM"},
                      {{action.code, action.displayName, action.category, action.formId}});
    if (!action.description.empty()) {
        writer.writeLine("");
        writer.writeLine(action.description);
    }
    if (!action.outputs.empty()) {
        std::vector<TableRow> rows;
        for (const auto& output : action.outputs) {
            rows.push_back({output.name, output.type, output.description});
        }
        writer.writeLine("");
        writer.printTable({"OUTPUT", "TYPE", "DESCRIPTION"}, rows);
    }
}

void renderActions(const OutputWriter& writer, const std::vector<Action>& actions,
                   std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    std::vector<TableRow> rows;
    for (const Action& action : actions) {
        if (writer.isQuiet()) {
            writer.writeJson(action.code + '\n');
        } else {
            rows.push_back({action.code, action.displayName, action.category});
        }
    }
    if (!writer.isQuiet()) {
        writer.printTable({"CODE", "NAME", "CATEGORY"}, rows);
    }
}

}  // namespace velmora::velm::output
