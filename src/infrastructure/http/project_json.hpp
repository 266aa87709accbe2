#pragma once

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"
#include "records/project.hpp"

namespace velmora::velm::infrastructure::http {

// A decoder that is an object reads a reply value, or a list reply's element as read (see
// decodeElement).
struct DecodeProject {
    template <typename Value>
    records::Project operator()(const Value& value) const;
};
inline constexpr DecodeProject decodeProject;

records::RepositoryTreeEntry decodeRepositoryTreeEntry(const nlohmann::json& value);
records::RepositoryTree decodeRepositoryTree(const nlohmann::json& value);
records::ActionOutput decodeActionOutput(const nlohmann::json& value);
records::Action decodeAction(const nlohmann::json& value);

/// Only the present fields, so an update with none is "{}".
nlohmann::json encodeProjectUpdate(const records::ProjectUpdate& update);

}  // namespace velmora::velm::infrastructure::http
