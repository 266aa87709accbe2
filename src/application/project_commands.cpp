#include "application/project_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/project_session.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/project_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;

struct ProjectContext {
    const cli::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    port::VelmoraGateway& gateway;

    port::Project operandProject() const { return resolveProject(gateway, command.operand(0)); }
};

std::optional<bool> boolOption(const cli::ParsedCommand& command, std::string_view name) {
    if (const auto value = command.option(name)) {
        return parseBoolOption(*value, name);
    }
    return std::nullopt;
}

std::optional<std::string> textOption(const cli::ParsedCommand& command, std::string_view name) {
    if (const auto value = command.option(name)) {
        return std::string(*value);
    }
    return std::nullopt;
}

port::ProjectUpdate projectUpdateOf(const cli::ParsedCommand& command) {
    port::ProjectUpdate update;
    update.name = textOption(command, "name");
    update.description = textOption(command, "description");
    update.prValidationPipelineId = textOption(command, "pr-validation-pipeline");
    // "none" is how a user clears the pipeline; the service reads the empty text as "no pipeline".
    if (update.prValidationPipelineId == "none") {
        update.prValidationPipelineId = "";
    }
    update.requirePullRequest = boolOption(command, "require-pull-request");
    update.requireOrvikFindingsResolved = boolOption(command, "require-orvik-findings-resolved");
    if (update == port::ProjectUpdate{}) {
        throw std::invalid_argument(
            "project update needs at least one of --name, --description, "
            "--pr-validation-pipeline, --require-pull-request, "
            "--require-orvik-findings-resolved");
    }
    return update;
}

nlohmann::json actionJson(const port::Action& action) {
    nlohmann::json outputs = nlohmann::json::array();
    for (const port::ActionOutput& output : action.outputs) {
        outputs.push_back(
            {{"description", output.description}, {"name", output.name}, {"type", output.type}});
    }
    return {{"category", action.category},       {"code", action.code},
            {"description", action.description}, {"displayName", action.displayName},
            {"formId", action.formId},           {"icon", action.icon},
            {"outputs", std::move(outputs)}};
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t index = 0; index < left.size(); ++index) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(left[index]) != lower(right[index])) {
            return false;
        }
    }
    return true;
}

int listActions(const ProjectContext& context) {
    auto actions = context.gateway.listActions();
    const auto category = context.command.option("category");
    if (!category) {
        output::renderActions(context.writer, actions.value, actions.rawJson);
        return 0;
    }
    std::vector<port::Action> kept;
    nlohmann::json keptJson = nlohmann::json::array();
    for (port::Action& action : actions.value) {
        if (equalsIgnoringAsciiCase(action.category, *category)) {
            keptJson.push_back(actionJson(action));
            kept.push_back(std::move(action));
        }
    }
    output::renderActions(context.writer, kept, output::toCompactJson(keptJson));
    return 0;
}

int showAction(const ProjectContext& context) {
    const auto actions = context.gateway.listActions();
    const port::Action action = selectOne(actions.value, context.command.operand(0), "action");
    output::renderAction(context.writer, action, output::toCompactJson(actionJson(action)));
    return 0;
}

int deleteProject(const ProjectContext& context) {
    const port::Project project = context.operandProject();
    if (!confirmDestructive(context.command, context.streams.in, context.streams.err,
                            "Delete project '" + project.name + "'?")) {
        context.writer.writeLine("Project deletion cancelled");
        return 0;
    }
    context.gateway.deleteProject(project.id);
    context.writer.writeOutcome({{"deleted", true}, {"id", project.id}},
                                "Deleted project " + project.name);
    return 0;
}

int dispatch(const ProjectContext& context) {
    const cli::ParsedCommand& command = context.command;
    port::VelmoraGateway& gateway = context.gateway;
    const output::OutputWriter& writer = context.writer;
    switch (command.id) {
        case CommandId::ProjectList: {
            const auto projects = gateway.listProjects();
            output::renderProjects(writer, projects.value, projects.rawJson);
            return 0;
        }
        case CommandId::ProjectShow:
        case CommandId::RepositoryShow: {
            const auto project = gateway.getProject(context.operandProject().id);
            output::renderProject(writer, project.value, project.rawJson);
            return 0;
        }
        case CommandId::ProjectCreate: {
            const auto project =
                gateway.createProject(std::string(command.operand(0)), command.hasFlag("git"));
            output::renderProject(writer, project.value, project.rawJson);
            return 0;
        }
        case CommandId::ProjectUpdate: {
            const std::string projectId = context.operandProject().id;
            const auto project = gateway.updateProject(projectId, projectUpdateOf(command));
            output::renderProject(writer, project.value, project.rawJson);
            return 0;
        }
        case CommandId::ProjectDelete:
            return deleteProject(context);
        case CommandId::RepositoryEnable: {
            const auto project = gateway.enableGitRepository(context.operandProject().id);
            output::renderProject(writer, project.value, project.rawJson);
            return 0;
        }
        case CommandId::RepositoryTree: {
            const std::string projectId = context.operandProject().id;
            const auto tree = gateway.listRepositoryTree(
                projectId, std::string(command.option("path").value_or("")));
            output::renderRepositoryTree(writer, tree.value, tree.rawJson);
            return 0;
        }
        case CommandId::ActionList:
            return listActions(context);
        case CommandId::ActionShow:
            return showAction(context);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace

int runProjectCommand(CliApplication& application, const cli::ParsedCommand& command,
                      const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const auto gateway = openWorkspaceGateway(application, command);
    return dispatch(ProjectContext{command, streams, writer, *gateway});
}

}  // namespace velmora::velm::application
