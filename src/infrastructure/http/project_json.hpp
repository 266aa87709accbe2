#pragma once

#include <nlohmann/json.hpp>

#include "application/port/records/project.hpp"

namespace velmora::velm::infrastructure::http {

application::port::Project decodeProject(const nlohmann::json& value);
application::port::RepositoryTreeEntry decodeRepositoryTreeEntry(const nlohmann::json& value);
application::port::RepositoryTree decodeRepositoryTree(const nlohmann::json& value);
application::port::ActionOutput decodeActionOutput(const nlohmann::json& value);
application::port::Action decodeAction(const nlohmann::json& value);

/// Only the present fields, so an update with none is "{}".
nlohmann::json encodeProjectUpdate(const application::port::ProjectUpdate& update);

}  // namespace velmora::velm::infrastructure::http
