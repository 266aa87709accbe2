#include "output/pipeline_renderers.hpp"

#include <string>

#include "output/column_table.hpp"

namespace velmora::velm::output {
namespace {

using records::Diagnostic;
using records::Pipeline;

std::string projectCell(const Pipeline& pipeline) {
    return pipeline.projectName.empty() ? pipeline.projectId : pipeline.projectName;
}

const ColumnTable<Pipeline> kPipeline{{
    {"ID", [](const Pipeline& p) { return p.id; }},
    {"NAME", [](const Pipeline& p) { return p.name; }},
    {"PROJECT", projectCell},
    {"VARIABLE GROUP", [](const Pipeline& p) { return p.variableGroupId.value_or(""); }},
    {"SECRET GROUP", [](const Pipeline& p) { return p.secretGroupId.value_or(""); }},
    {"CONTINUE", [](const Pipeline& p) { return yesNo(p.continueOnError); }},
    {"LAST STATUS", [](const Pipeline& p) { return orDash(p.lastStatus); }},
}};

const ColumnTable<Pipeline> kPipelines{{
    {"ID", [](const Pipeline& p) { return p.id; }},
    {"NAME", [](const Pipeline& p) { return p.name; }},
    {"PROJECT", projectCell},
    {"LAST STATUS", [](const Pipeline& p) { return orDash(p.lastStatus); }},
}};

const ColumnTable<Diagnostic> kDiagnostics{{
    {"CODE", [](const Diagnostic& d) { return d.code; }},
    {"LOCATION",
     [](const Diagnostic& d) {
         if (d.startLine < 1) {
             return std::string("-");
         }
         return std::to_string(d.startLine) + ":" + std::to_string(d.startColumn);
     }},
    {"MESSAGE", [](const Diagnostic& d) { return d.message; }},
}};

}  // namespace

void renderPipeline(const OutputWriter& writer, const Pipeline& pipeline, std::string_view json) {
    renderDetail(writer, pipeline, json, kPipeline);
}

void renderPipelines(const OutputWriter& writer, const std::vector<Pipeline>& pipelines,
                     std::string_view json) {
    printHeldList(writer, pipelines, json, kPipelines);
}

void renderSourceValidation(const OutputWriter& writer, const records::SourceValidation& validation,
                            std::string_view json) {
    if (writer.isJson()) {
        writer.writeJson(json);
    } else if (validation.valid) {
        writer.writeLine("Pipeline source is valid");
    } else {
        printTableOf(writer, validation.diagnostics, kDiagnostics);
    }
}

}  // namespace velmora::velm::output
