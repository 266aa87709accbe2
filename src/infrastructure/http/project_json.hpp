#pragma once

#include <nlohmann/json.hpp>

#include "records/project.hpp"

namespace velmora::velm::infrastructure::http {

records::Project decodeProject(const nlohmann::json& value);
records::RepositoryTreeEntry decodeRepositoryTreeEntry(const nlohmann::json& value);
records::RepositoryTree decodeRepositoryTree(const nlohmann::json& value);
records::ActionOutput decodeActionOutput(const nlohmann::json& value);
records::Action decodeAction(const nlohmann::json& value);

/// Only the present fields, so an update with none is "{}".
nlohmann::json encodeProjectUpdate(const records::ProjectUpdate& update);

}  // namespace velmora::velm::infrastructure::http
