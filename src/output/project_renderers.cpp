#include "output/project_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Action;
using records::ActionOutput;
using records::Project;
using records::RepositoryTree;
using records::RepositoryTreeEntry;

const ColumnTable<Project> kProject{{
    {"ID", [](const Project& p) { return p.id; }},
    {"NAME", [](const Project& p) { return p.name; }},
    {"GIT", [](const Project& p) { return yesNo(p.gitRepositoryEnabled); }},
    {"REPOSITORY", [](const Project& p) { return orDash(p.repositoryId); }},
}};

const ColumnTable<Project> kProjects{{
    {"ID", [](const Project& p) { return p.id; }},
    {"NAME", [](const Project& p) { return p.name; }},
    {"GIT", [](const Project& p) { return yesNo(p.gitRepositoryEnabled); }},
    {"REPOSITORY STATUS", [](const Project& p) { return p.gitRepositoryStatus.value_or(""); }},
}};

const ColumnTable<RepositoryTreeEntry> kRepositoryEntries{
    {
        {"TYPE", [](const RepositoryTreeEntry& e) { return e.type; }},
        {"PATH", [](const RepositoryTreeEntry& e) { return e.path; }},
        {"SIZE",
         [](const RepositoryTreeEntry& e) {
             return e.size ? std::to_string(*e.size) : std::string("-");
         }},
    },
    [](const RepositoryTreeEntry& e) { return e.path; },
};

const ColumnTable<Action> kAction{{
    {"CODE", [](const Action& a) { return a.code; }},
    {"NAME", [](const Action& a) { return a.displayName; }},
    {"CATEGORY", [](const Action& a) { return a.category; }},
    {"FORM", [](const Action& a) { return a.formId; }},
}};

const ColumnTable<Action> kActions{{
    {"CODE", [](const Action& a) { return a.code; }},
    {"NAME", [](const Action& a) { return a.displayName; }},
    {"CATEGORY", [](const Action& a) { return a.category; }},
}};

const ColumnTable<ActionOutput> kActionOutputs{{
    {"OUTPUT", [](const ActionOutput& o) { return o.name; }},
    {"TYPE", [](const ActionOutput& o) { return o.type; }},
    {"DESCRIPTION", [](const ActionOutput& o) { return o.description; }},
}};

}  // namespace

void renderProject(const OutputWriter& writer, const Project& project, std::string_view json) {
    renderDetail(writer, project, json, kProject);
}

StreamedListPrinter<Project> projectsPrinter(const OutputWriter& writer) {
    return StreamedListPrinter<Project>(writer, kProjects);
}

void renderRepositoryTree(const OutputWriter& writer, const RepositoryTree& tree,
                          std::string_view json) {
    printHeldList(writer, tree.entries, json, kRepositoryEntries);
}

void renderAction(const OutputWriter& writer, const Action& action, std::string_view json) {
    renderDetail(writer, action, json, kAction, [&] {
        if (!action.description.empty()) {
            writer.writeLine("");
            writer.writeLine(action.description);
        }
        if (!action.outputs.empty()) {
            writer.writeLine("");
            printTableOf(writer, action.outputs, kActionOutputs);
        }
    });
}

void renderActions(const OutputWriter& writer, const std::vector<Action>& actions,
                   std::string_view json) {
    printHeldList(writer, actions, json, kActions);
}

}  // namespace velmora::velm::output
