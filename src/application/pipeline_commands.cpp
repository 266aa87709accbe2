#include "application/pipeline_commands.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/confirmed_change.hpp"
#include "application/port/group_gateway.hpp"
#include "application/port/pipeline_gateway.hpp"
#include "application/port/project_gateway.hpp"
#include "application/prompts.hpp"
#include "application/selection.hpp"
#include "output/output_writer.hpp"
#include "output/pipeline_renderers.hpp"
#include "records/record_json.hpp"

namespace velmora::velm::application {
namespace {

using records::Pipeline;

/// One of the two group slots of a pipeline: its wording, its key in the outcome, how a group is
/// named and how the slot is set.
struct GroupSlot {
    std::string_view noun;
    std::string_view outcomeKey;
    std::pair<std::string, std::string> (*idAndName)(port::VelmoraGateway&, std::string_view);
    void (*set)(port::VelmoraGateway&, const std::string&, const std::optional<std::string>&);
};

constexpr GroupSlot kSecretGroupSlot{
    "secret group", "secretGroupId",
    [](port::VelmoraGateway& gateway, std::string_view selector) {
        const auto group = resolveSecretGroup(gateway.groups(), selector);
        return std::pair{group.id, group.name};
    },
    [](port::VelmoraGateway& gateway, const std::string& pipelineId,
       const std::optional<std::string>& groupId) {
        gateway.pipelines().setPipelineSecretGroup(pipelineId, groupId);
    }};

constexpr GroupSlot kVariableGroupSlot{
    "variable group", "variableGroupId",
    [](port::VelmoraGateway& gateway, std::string_view selector) {
        const auto group = resolveVariableGroup(gateway.groups(), selector);
        return std::pair{group.id, group.name};
    },
    [](port::VelmoraGateway& gateway, const std::string& pipelineId,
       const std::optional<std::string>& groupId) {
        gateway.pipelines().setPipelineVariableGroup(pipelineId, groupId);
    }};

enum class Attachment : bool { Attach, Detach };

/// Attaching names the group in the second operand; detaching empties the slot.
int changeGroupAttachment(const CommandContext& context, const GroupSlot& slot,
                          Attachment direction) {
    const Pipeline pipeline = resolvePipeline(context.gateway().pipelines(), context.operand(0));
    const std::string noun(slot.noun);
    const std::string key(slot.outcomeKey);
    if (direction == Attachment::Detach) {
        slot.set(context.gateway(), pipeline.id, std::nullopt);
        context.writer.writeOutcome({{"pipelineId", pipeline.id}, {key, nullptr}},
                                    "Detached " + noun + " from pipeline " + pipeline.name);
        return 0;
    }
    const auto [groupId, groupName] = slot.idAndName(context.gateway(), context.operand(1));
    slot.set(context.gateway(), pipeline.id, groupId);
    context.writer.writeOutcome(
        {{"pipelineId", pipeline.id}, {key, groupId}},
        "Attached " + noun + " " + groupName + " to pipeline " + pipeline.name);
    return 0;
}

}  // namespace

int pipelineList(const CommandContext& context) {
    auto pipelines = context.gateway().pipelines().listPipelines();
    const auto projectSelector = context.command.option("project");
    if (!projectSelector) {
        output::renderPipelines(context.writer, pipelines.value, pipelines.rawJson);
        return 0;
    }
    const records::Project project = resolveProject(context.gateway().projects(), *projectSelector);
    std::vector<Pipeline> kept;
    for (const Pipeline& pipeline : pipelines.value) {
        if (pipeline.projectId == project.id) {
            kept.push_back(pipeline);
        }
    }
    output::renderPipelines(context.writer, kept, output::toCompactJson(nlohmann::json(kept)));
    return 0;
}

int pipelineShow(const CommandContext& context) {
    const Pipeline selected =
        resolvePipeline(context.gateway().pipelines(), context.command.operand(0));
    const auto pipeline = context.gateway().pipelines().getPipeline(selected.id);
    output::renderPipeline(context.writer, pipeline.value, pipeline.rawJson);
    return 0;
}

int pipelineCreate(const CommandContext& context) {
    const records::Project project =
        resolveProject(context.gateway().projects(), requiredOption(context.command, "project"));
    const auto pipeline = context.gateway().pipelines().createPipeline(
        std::string(context.command.operand(0)), project.id);
    output::renderPipeline(context.writer, pipeline.value, pipeline.rawJson);
    return 0;
}

int pipelineConfigure(const CommandContext& context) {
    const auto continueOnError = context.command.option("continue-on-error");
    const auto runner = context.command.option("runner");
    // A mistyped value is a usage error: report it before asking the service anything.
    std::optional<bool> continueValue;
    if (continueOnError) {
        continueValue = parseBoolOption(*continueOnError, "continue-on-error");
    }
    const Pipeline pipeline =
        resolvePipeline(context.gateway().pipelines(), context.command.operand(0));
    nlohmann::json outcome = {{"pipelineId", pipeline.id}};
    std::vector<std::string> changes;
    if (continueValue) {
        context.gateway().pipelines().setPipelineContinueOnError(pipeline.id, *continueValue);
        outcome["continueOnError"] = *continueValue;
        changes.push_back(std::string("continue on error = ") +
                          (*continueValue ? "true" : "false"));
    }
    if (runner) {
        const std::string code(*runner);
        context.gateway().pipelines().setPipelineRunner(pipeline.id, code);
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

int pipelineDelete(const CommandContext& context) {
    const Pipeline pipeline = resolvePipeline(context.gateway().pipelines(), context.operand(0));
    return runConfirmedDeletion(context, "pipeline", pipeline.id, pipeline.name,
                                "Pipeline deletion cancelled",
                                [&] { context.gateway().pipelines().deletePipeline(pipeline.id); });
}

int pipelineAttachSecretGroup(const CommandContext& context) {
    return changeGroupAttachment(context, kSecretGroupSlot, Attachment::Attach);
}

int pipelineDetachSecretGroup(const CommandContext& context) {
    return changeGroupAttachment(context, kSecretGroupSlot, Attachment::Detach);
}

int pipelineAttachVariableGroup(const CommandContext& context) {
    return changeGroupAttachment(context, kVariableGroupSlot, Attachment::Attach);
}

int pipelineDetachVariableGroup(const CommandContext& context) {
    return changeGroupAttachment(context, kVariableGroupSlot, Attachment::Detach);
}

}  // namespace velmora::velm::application
