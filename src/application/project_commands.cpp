#include "application/project_commands.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/confirmed_change.hpp"
#include "application/port/project_gateway.hpp"
#include "application/print_list.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/project_renderers.hpp"
#include "records/record_json.hpp"

namespace velmora::velm::application {
namespace {

records::Project operandProject(const CommandContext& context) {
    return resolveProject(context.gateway().projects(), context.operand(0));
}

std::optional<bool> boolOption(const application::ParsedCommand& command, std::string_view name) {
    if (const auto value = command.option(name)) {
        return parseBoolOption(*value, name);
    }
    return std::nullopt;
}

std::optional<std::string> textOption(const application::ParsedCommand& command,
                                      std::string_view name) {
    if (const auto value = command.option(name)) {
        return std::string(*value);
    }
    return std::nullopt;
}

records::ProjectUpdate projectUpdateOf(const application::ParsedCommand& command) {
    records::ProjectUpdate update;
    update.name = textOption(command, "name");
    update.description = textOption(command, "description");
    update.prValidationPipelineId = textOption(command, "pr-validation-pipeline");
    // "none" is how a user clears the pipeline; the service reads the empty text as "no pipeline".
    if (update.prValidationPipelineId == "none") {
        update.prValidationPipelineId = "";
    }
    update.requirePullRequest = boolOption(command, "require-pull-request");
    update.requireOrvikFindingsResolved = boolOption(command, "require-orvik-findings-resolved");
    if (update == records::ProjectUpdate{}) {
        throw std::invalid_argument(
            "project update needs at least one of --name, --description, "
            "--pr-validation-pipeline, --require-pull-request, "
            "--require-orvik-findings-resolved");
    }
    return update;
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

}  // namespace

int projectList(const CommandContext& context) {
    printStreamedList(output::projectsPrinter(context.writer),
                      [&](auto& sink) { return context.gateway().projects().listProjects(sink); });
    return 0;
}

int projectShow(const CommandContext& context) {
    const auto project = context.gateway().projects().getProject(operandProject(context).id);
    output::renderProject(context.writer, project.value, project.rawJson);
    return 0;
}

int projectCreate(const CommandContext& context) {
    const auto project = context.gateway().projects().createProject(std::string(context.operand(0)),
                                                                    context.command.hasFlag("git"));
    output::renderProject(context.writer, project.value, project.rawJson);
    return 0;
}

int projectUpdate(const CommandContext& context) {
    const std::string projectId = operandProject(context).id;
    const auto project =
        context.gateway().projects().updateProject(projectId, projectUpdateOf(context.command));
    output::renderProject(context.writer, project.value, project.rawJson);
    return 0;
}

int projectDelete(const CommandContext& context) {
    const records::Project project = operandProject(context);
    return runConfirmedDeletion(context, "project", project.id, project.name,
                                "Project deletion cancelled",
                                [&] { context.gateway().projects().deleteProject(project.id); });
}

int repositoryShow(const CommandContext& context) {
    return projectShow(context);
}

int repositoryEnable(const CommandContext& context) {
    const auto project =
        context.gateway().projects().enableGitRepository(operandProject(context).id);
    output::renderProject(context.writer, project.value, project.rawJson);
    return 0;
}

int repositoryTree(const CommandContext& context) {
    const std::string projectId = operandProject(context).id;
    const auto tree = context.gateway().projects().listRepositoryTree(
        projectId, std::string(context.command.option("path").value_or("")));
    output::renderRepositoryTree(context.writer, tree.value, tree.rawJson);
    return 0;
}

int actionList(const CommandContext& context) {
    auto actions = context.gateway().projects().listActions();
    const auto category = context.command.option("category");
    if (!category) {
        output::renderActions(context.writer, actions.value, actions.rawJson);
        return 0;
    }
    std::vector<records::Action> kept;
    for (records::Action& action : actions.value) {
        if (equalsIgnoringAsciiCase(action.category, *category)) {
            kept.push_back(std::move(action));
        }
    }
    output::renderActions(context.writer, kept, output::toCompactJson(nlohmann::json(kept)));
    return 0;
}

int actionShow(const CommandContext& context) {
    const auto actions = context.gateway().projects().listActions();
    const records::Action action = selectOne(actions.value, context.operand(0), "action");
    output::renderAction(context.writer, action, output::toCompactJson(nlohmann::json(action)));
    return 0;
}

}  // namespace velmora::velm::application
