#include <stdexcept>
#include <string>
#include <system_error>

#include "config/utf8_path.hpp"
#include "infrastructure/config/durable_file.hpp"
#include "infrastructure/config/exclusive_file_lock.hpp"
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

std::string serialize(const nlohmann::json& document) {
    // Objects keep their keys sorted (std::map), so the dump lists them in ascending byte order.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + '\n';
}

std::filesystem::path parentDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

void createParentDirectory(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    if (parent.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
        throw std::filesystem::filesystem_error("create_directories", parent, error);
    }
}

[[noreturn]] void throwNotWritable(const std::filesystem::path& file) {
    throw std::runtime_error("cannot write Velm configuration: " + velm::config::pathText(file));
}

[[noreturn]] void throwIncomplete(const std::filesystem::path& file) {
    throw std::runtime_error("cannot complete Velm configuration write: " +
                             velm::config::pathText(file));
}

ExclusiveFileLock lockDocument(const std::filesystem::path& file) {
    try {
        return ExclusiveFileLock(lockFileFor(file));
    } catch (const std::system_error&) {
        throwNotWritable(file);
    }
}

// Callers hold the document's lock, so no other writer touches the temporary file meanwhile.
void replaceFile(const std::filesystem::path& file, const std::string& text,
                 DocumentSensitivity sensitivity) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    const ReplaceOutcome outcome =
        replaceFileDurably(file, temporary, text, sensitivity == DocumentSensitivity::secret);
    switch (outcome.failedStep) {
        case ReplaceStep::done:
            return;
        case ReplaceStep::create:
            throwNotWritable(file);
        case ReplaceStep::complete:
            throwIncomplete(file);
        case ReplaceStep::rename:
            throw std::filesystem::filesystem_error("rename", temporary, file, outcome.error);
    }
}

}  // namespace

void writeJsonFile(const std::filesystem::path& file, const nlohmann::json& document,
                   DocumentSensitivity sensitivity) {
    const std::string text = serialize(document);
    createParentDirectory(file);
    const ExclusiveFileLock lock = lockDocument(file);
    replaceFile(file, text, sensitivity);
}

void updateJsonFile(const std::filesystem::path& file, const nlohmann::json& fallback,
                    const std::function<void(nlohmann::json&)>& change,
                    DocumentSensitivity sensitivity) {
    std::error_code error;
    if (!std::filesystem::is_directory(parentDirectory(file), error)) {
        // Nothing exists yet: a change that fails on the fallback document must fail before
        // the directory and the lock file are made.
        nlohmann::json trial = fallback;
        change(trial);
        serialize(trial);
    }
    createParentDirectory(file);
    const ExclusiveFileLock lock = lockDocument(file);
    nlohmann::json document = readJsonFile(file, fallback, sensitivity);
    change(document);
    replaceFile(file, serialize(document), sensitivity);
}

}  // namespace velmora::velm::infrastructure::config
