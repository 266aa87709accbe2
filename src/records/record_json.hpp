#pragma once

#include <nlohmann/json.hpp>

#include "records/auth.hpp"
#include "records/pipeline.hpp"
#include "records/project.hpp"
#include "records/run.hpp"
#include "records/workspace.hpp"

namespace velmora::velm::records {

// The JSON form of a record the program prints itself, when it shows a record it picked or a
// list it filtered instead of the service's reply. Every member the record holds, under the name
// the gateway's decoder reads it from, so that such output reads like the service's own.
// nlohmann::json finds these by argument-dependent lookup: `nlohmann::json(records)` works for a
// record and for a vector of them.

void to_json(nlohmann::json& json, const User& user);
void to_json(nlohmann::json& json, const Workspace& workspace);
void to_json(nlohmann::json& json, const Execution& run);
void to_json(nlohmann::json& json, const Pipeline& pipeline);
void to_json(nlohmann::json& json, const ActionOutput& output);
void to_json(nlohmann::json& json, const Action& action);

}  // namespace velmora::velm::records
