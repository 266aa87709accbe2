#include "output/pipeline_renderers.hpp"

#include <string>
#include "output/table_cells.hpp"

namespace velmora::velm::output {
namespace {

using records::Diagnostic;
using records::Pipeline;

std::string projectCell(const Pipeline& pipeline) {
    return pipeline.projectName.empty() ? pipeline.projectId : pipeline.projectName;
}

std::string location(const Diagnostic& diagnostic) {
    if (diagnostic.startLine < 1) {
        return "-";
    }
    return std::to_string(diagnostic.startLine) + ":" + std::to_string(diagnostic.startColumn);
}

}  // namespace

void renderPipeline(const OutputWriter& writer, const Pipeline& pipeline, std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (writer.isQuiet()) {
        writer.writeJson(pipeline.id + '\n');
    } else {
        writer.printTable(
            {"ID", "NAME", "PROJECT", "VARIABLE GROUP", "SECRET GROUP", "CONTINUE", "LAST STATUS"},
            {{pipeline.id, pipeline.name, projectCell(pipeline),
              pipeline.variableGroupId.value_or(""), pipeline.secretGroupId.value_or(""),
              yesNo(pipeline.continueOnError), orDash(pipeline.lastStatus)}});
    }
}

void renderPipelines(const OutputWriter& writer, const std::vector<Pipeline>& pipelines,
                     std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (writer.isQuiet()) {
        for (const Pipeline& pipeline : pipelines) {
            writer.writeJson(pipeline.id + '\n');
        }
        return;
    }
    std::vector<TableRow> rows;
    rows.reserve(pipelines.size());
    for (const Pipeline& pipeline : pipelines) {
        rows.push_back(
            {pipeline.id, pipeline.name, projectCell(pipeline), orDash(pipeline.lastStatus)});
    }
    writer.printTable({"ID", "NAME", "PROJECT", "LAST STATUS"}, rows);
}

void renderSourceValidation(const OutputWriter& writer, const records::SourceValidation& validation,
                            std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
        return;
    }
    if (validation.valid) {
        writer.writeLine("Pipeline source is valid");
        return;
    }
    std::vector<TableRow> rows;
    rows.reserve(validation.diagnostics.size());
    for (const Diagnostic& diagnostic : validation.diagnostics) {
        rows.push_back({diagnostic.code, location(diagnostic), diagnostic.message});
    }
    writer.printTable({"CODE", "LOCATION", "MESSAGE"}, rows);
}

}  // namespace velmora::velm::output
