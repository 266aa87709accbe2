#pragma once

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::config {

enum class DocumentSensitivity {
    ordinary,
    /// Owner-only file modes, and parse errors never quote the file's content.
    secret,
};

/// The parsed document, or a copy of the fallback when the file does not exist (nothing is
/// created). Throws std::runtime_error for an unreadable or malformed file and
/// std::filesystem::filesystem_error when the file's status cannot be queried.
nlohmann::json readJsonFile(const std::filesystem::path& file, const nlohmann::json& fallback,
                            DocumentSensitivity sensitivity = DocumentSensitivity::ordinary);

/// Replaces the document in one step (temporary file, fsync, rename), creating the directory
/// when needed. Holds the document's lock while writing.
void writeJsonFile(const std::filesystem::path& file, const nlohmann::json& document,
                   DocumentSensitivity sensitivity = DocumentSensitivity::ordinary);

/// Reads, changes and replaces the document while holding its exclusive lock, so that writers
/// in other processes neither interleave nor lose each other's changes. When `change` throws,
/// nothing is written.
void updateJsonFile(const std::filesystem::path& file, const nlohmann::json& fallback,
                    const std::function<void(nlohmann::json&)>& change,
                    DocumentSensitivity sensitivity = DocumentSensitivity::ordinary);

}  // namespace velmora::velm::infrastructure::config
