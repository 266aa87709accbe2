#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "application/file_or_standard_input.hpp"
#include "application/pipeline_commands.hpp"
#include "application/port/api_error.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/pipeline_renderers.hpp"

namespace velmora::velm::application {
namespace {

using records::Pipeline;
using records::PullRequest;

constexpr int kUnprocessableEntity = 422;

std::string optionOrEmpty(const application::ParsedCommand& command, std::string_view name) {
    const auto value = command.option(name);
    return value ? std::string(*value) : std::string();
}

std::string readSourceOption(const CommandContext& context) {
    return readFileOrStandardInput(requiredOption(context.command, "file"), context.streams.in);
}

std::string pullRequestLine(std::string_view verb, const PullRequest& pull) {
    return std::string(verb) + " PR #" + std::to_string(pull.number) + " " + pull.title + " (" +
           pull.sourceBranch + ")";
}

int printPullRequestOutcome(const CommandContext& context,
                            const records::ApiResult<PullRequest>& pull, std::string_view verb) {
    if (context.writer.isJson()) {
        context.writer.writeJson(pull.rawJson);
    } else {
        context.writer.writeLine(pullRequestLine(verb, pull.value));
    }
    return 0;
}

/// The diagnostics of a commit the service refused as invalid source, printed as a failed
/// validation. A body that is not JSON fails with the parser's own error.
int printRefusedCommit(const CommandContext& context, const ApiError& refusal) {
    const nlohmann::json body = nlohmann::json::parse(refusal.responseBody());
    records::SourceValidation validation;
    nlohmann::json diagnostics = nlohmann::json::array();
    if (body.is_object() && body.contains("diagnostics") && body["diagnostics"].is_array()) {
        for (const nlohmann::json& element : body["diagnostics"]) {
            records::Diagnostic diagnostic;
            if (element.is_object()) {
                diagnostic.code = element.value("code", "");
                diagnostic.message = element.value("message", "");
                diagnostic.startLine = element.value("startLine", 0);
                diagnostic.startColumn = element.value("startColumn", 0);
            }
            diagnostics.push_back({{"code", diagnostic.code},
                                   {"message", diagnostic.message},
                                   {"startColumn", diagnostic.startColumn},
                                   {"startLine", diagnostic.startLine}});
            validation.diagnostics.push_back(std::move(diagnostic));
        }
    }
    output::renderSourceValidation(
        context.writer, validation,
        output::toCompactJson({{"diagnostics", diagnostics}, {"valid", false}}));
    return 1;
}

int commitDirectly(const CommandContext& context, const Pipeline& pipeline,
                   const std::string& source) {
    const auto editor = context.gateway().pipelines().getPipelineEditor(pipeline.id);
    records::ApiResult<records::PipelineEditorState> committed;
    try {
        committed = context.gateway().pipelines().commitPipelineSource(
            pipeline.id, source, optionOrEmpty(context.command, "message"),
            editor.value.commitSha.value_or(""));
    } catch (const ApiError& error) {
        if (error.httpStatus() != kUnprocessableEntity) {
            throw;
        }
        return printRefusedCommit(context, error);
    }
    if (context.writer.isJson()) {
        context.writer.writeJson(committed.rawJson);
        return 0;
    }
    std::string line = "Committed pipeline " + pipeline.name;
    if (committed.value.commitSha && !committed.value.commitSha->empty()) {
        line += " as " + committed.value.commitSha->substr(0, 8);
    }
    context.writer.writeLine(line);
    return 0;
}

}  // namespace

int pipelineValidate(const CommandContext& context) {
    const auto validation =
        context.gateway().pipelines().validatePipelineSource(readSourceOption(context));
    output::renderSourceValidation(context.writer, validation.value, validation.rawJson);
    return validation.value.valid ? 0 : 1;
}

int pipelineUpdate(const CommandContext& context) {
    const application::ParsedCommand& command = context.command;
    const bool openPullRequest = command.hasFlag("pr");
    const auto pullRequestId = command.option("pull-request");
    if (command.option("branch") && !openPullRequest) {
        throw std::invalid_argument(
            "--branch only applies with --pr; use --pull-request <id> to add a commit to an open "
            "pull request");
    }
    if (pullRequestId && openPullRequest) {
        throw std::invalid_argument(
            "use either --pr to open a pull request or --pull-request to add a commit to one");
    }
    const std::string source = readSourceOption(context);
    const Pipeline pipeline = resolvePipeline(context.gateway().pipelines(), command.operand(0));
    if (pullRequestId) {
        const auto pull = context.gateway().pipelines().updatePipelinePullRequest(
            pipeline.id, std::string(*pullRequestId), optionOrEmpty(command, "message"), source);
        return printPullRequestOutcome(context, pull, "Committed to");
    }
    if (openPullRequest) {
        const auto title =
            command.option("title") ? command.option("title") : command.option("message");
        const auto pull = context.gateway().pipelines().createPipelinePullRequest(
            pipeline.id, title ? std::string(*title) : std::string(),
            optionOrEmpty(command, "description"), optionOrEmpty(command, "branch"), source);
        return printPullRequestOutcome(context, pull, "Opened");
    }
    return commitDirectly(context, pipeline, source);
}

int pipelineExport(const CommandContext& context) {
    const Pipeline pipeline =
        resolvePipeline(context.gateway().pipelines(), context.command.operand(0));
    const auto editor = context.gateway().pipelines().getPipelineEditor(pipeline.id);
    const std::string& source = editor.value.validSource;
    if (const auto file = context.command.option("file")) {
        const std::string path(*file);
        // "-" is an ordinary file name here, not standard output.
        context.dependencies.fileWriter.replaceFile(path, source);
        context.writer.writeOutcome(
            {{"exported", true}, {"file", path}, {"pipelineId", pipeline.id}},
            "Exported pipeline " + pipeline.name + " to " + path);
        return 0;
    }
    if (context.writer.isJson()) {
        const nlohmann::json commitSha =
            editor.value.commitSha ? nlohmann::json(*editor.value.commitSha) : nlohmann::json();
        context.writer.writeJson(output::toCompactJson({{"commitSha", commitSha},
                                                        {"dirty", editor.value.dirty},
                                                        {"pipelineId", pipeline.id},
                                                        {"revision", editor.value.revision},
                                                        {"source", source}}));
        return 0;
    }
    // The source itself is the result, so --quiet prints it too.
    context.streams.out << source;
    if (source.empty() || source.back() != '\n') {
        context.streams.out << '\n';
    }
    return 0;
}

}  // namespace velmora::velm::application
