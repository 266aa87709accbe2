#include "application/pipeline_commands.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/pipeline_command_context.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "application/session.hpp"
#include "output/output_writer.hpp"
#include "output/pipeline_renderers.hpp"

namespace velmora::velm::application {
namespace {

using cli::CommandId;
using port::Pipeline;

nlohmann::json optionalText(const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

nlohmann::json pipelineSummaryJson(const Pipeline& pipeline) {
    return {{"continueOnError", pipeline.continueOnError},
            {"id", pipeline.id},
            {"lastStatus", pipeline.lastStatus},
            {"name", pipeline.name},
            {"projectId", pipeline.projectId},
            {"projectName", pipeline.projectName},
            {"secretGroupId", optionalText(pipeline.secretGroupId)},
            {"variableGroupId", optionalText(pipeline.variableGroupId)}};
}

int listPipelines(const PipelineCommandContext& context) {
    auto pipelines = context.gateway.listPipelines();
    const auto projectSelector = context.command.option("project");
    if (!projectSelector) {
        output::renderPipelines(context.writer, pipelines.value, pipelines.rawJson);
        return 0;
    }
    const port::Project project = resolveProject(context.gateway, *projectSelector);
    std::vector<Pipeline> kept;
    nlohmann::json keptJson = nlohmann::json::array();
    for (const Pipeline& pipeline : pipelines.value) {
        if (pipeline.projectId == project.id) {
            kept.push_back(pipeline);
            keptJson.push_back(pipelineSummaryJson(pipeline));
        }
    }
    output::renderPipelines(context.writer, kept, output::toCompactJson(keptJson));
    return 0;
}

int showPipeline(const PipelineCommandContext& context) {
    const Pipeline selected = resolvePipeline(context.gateway, context.command.operand(0));
    const auto pipeline = context.gateway.getPipeline(selected.id);
    output::renderPipeline(context.writer, pipeline.value, pipeline.rawJson);
    return 0;
}

int createPipeline(const PipelineCommandContext& context) {
    const port::Project project =
        resolveProject(context.gateway, requiredOption(context.command, "project"));
    const auto pipeline =
        context.gateway.createPipeline(std::string(context.command.operand(0)), project.id);
    output::renderPipeline(context.writer, pipeline.value, pipeline.rawJson);
    return 0;
}

int configurePipeline(const PipelineCommandContext& context) {
    const auto continueOnError = context.command.option("continue-on-error");
    const auto runner = context.command.option("runner");
    // A mistyped value is a usage error: report it before asking the service anything.
    std::optional<bool> continueValue;
    if (continueOnError) {
        continueValue = parseBoolOption(*continueOnError, "continue-on-error");
    }
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    nlohmann::json outcome = {{"pipelineId", pipeline.id}};
    std::vector<std::string> changes;
    if (continueValue) {
        context.gateway.setPipelineContinueOnError(pipeline.id, *continueValue);
        outcome["continueOnError"] = *continueValue;
        changes.push_back(std::string("continue on error = ") +
                          (*continueValue ? "true" : "false"));
    }
    if (runner) {
        const std::string code(*runner);
        context.gateway.setPipelineRunner(pipeline.id, code);
        outcome["runnerProfileCode"] = code;
        changes.push_back("runner = " + code);
    }
    std::string line = "Configured pipeline " + pipeline.name + ": ";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        line += (i == 0 ? "" : "; ") + changes[i];
    }
    context.writer.writeOutcome(outcome, line);
    return 0;
}

int deletePipeline(const PipelineCommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    if (!confirmDestructive(context.command, context.streams.in, context.streams.err,
                            "Delete pipeline '" + pipeline.name + "'?")) {
        context.writer.writeLine("Pipeline deletion cancelled");
        return 0;
    }
    context.gateway.deletePipeline(pipeline.id);
    context.writer.writeOutcome({{"deleted", true}, {"id", pipeline.id}},
                                "Deleted pipeline " + pipeline.name);
    return 0;
}

int attachSecretGroup(const PipelineCommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    const port::SecretGroup group = resolveSecretGroup(context.gateway, context.command.operand(1));
    context.gateway.setPipelineSecretGroup(pipeline.id, group.id);
    context.writer.writeOutcome(
        {{"pipelineId", pipeline.id}, {"secretGroupId", group.id}},
        "Attached secret group " + group.name + " to pipeline " + pipeline.name);
    return 0;
}

int detachSecretGroup(const PipelineCommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    context.gateway.setPipelineSecretGroup(pipeline.id, std::nullopt);
    context.writer.writeOutcome({{"pipelineId", pipeline.id}, {"secretGroupId", nullptr}},
                                "Detached secret group from pipeline " + pipeline.name);
    return 0;
}

int attachVariableGroup(const PipelineCommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    const port::VariableGroup group =
        resolveVariableGroup(context.gateway, context.command.operand(1));
    context.gateway.setPipelineVariableGroup(pipeline.id, group.id);
    context.writer.writeOutcome(
        {{"pipelineId", pipeline.id}, {"variableGroupId", group.id}},
        "Attached variable group " + group.name + " to pipeline " + pipeline.name);
    return 0;
}

int detachVariableGroup(const PipelineCommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway, context.command.operand(0));
    context.gateway.setPipelineVariableGroup(pipeline.id, std::nullopt);
    context.writer.writeOutcome({{"pipelineId", pipeline.id}, {"variableGroupId", nullptr}},
                                "Detached variable group from pipeline " + pipeline.name);
    return 0;
}

}  // namespace

int runPipelineCommand(CliApplication& application, const cli::ParsedCommand& command,
                       const CommandStreams& streams) {
    const output::OutputWriter writer(command, streams.out);
    const config::ResolvedClientConfig session = application.resolveSession(command, true);
    requireAccessToken(session.config);
    const auto gateway = application.acquireGateway(session.config);
    const PipelineCommandContext context{application, command, streams, writer, *gateway};
    switch (command.id) {
        case CommandId::PipelineList:
            return listPipelines(context);
        case CommandId::PipelineShow:
            return showPipeline(context);
        case CommandId::PipelineCreate:
            return createPipeline(context);
        case CommandId::PipelineValidate:
        case CommandId::PipelineUpdate:
        case CommandId::PipelineExport:
            return runPipelineSourceCommand(context);
        case CommandId::PipelineRun:
            return runPipelineRunCommand(context);
        case CommandId::PipelineConfigure:
            return configurePipeline(context);
        case CommandId::PipelineDelete:
            return deletePipeline(context);
        case CommandId::PipelineAttachSecretGroup:
            return attachSecretGroup(context);
        case CommandId::PipelineDetachSecretGroup:
            return detachSecretGroup(context);
        case CommandId::PipelineAttachVariableGroup:
            return attachVariableGroup(context);
        case CommandId::PipelineDetachVariableGroup:
            return detachVariableGroup(context);
        default:
            throw std::logic_error("unsupported Velm command");
    }
}

}  // namespace velmora::velm::application
