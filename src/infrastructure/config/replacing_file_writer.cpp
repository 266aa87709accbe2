#include "infrastructure/config/replacing_file_writer.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "config/utf8_path.hpp"
#include "infrastructure/config/durable_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

// Beside the target, so the rename stays on one file system. A random part keeps two writers
// of the same file from sharing (and truncating) one temporary file.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(tag));
    std::filesystem::path temporary = target;
    temporary += std::string(".velm-") + hex + ".tmp";
    return temporary;
}

}  // namespace

void ReplacingFileWriter::replaceFile(const std::string& path, std::string_view content) {
    const std::filesystem::path target = velm::config::pathFromUtf8(path);
    const std::filesystem::path temporary = temporaryBeside(target);
    const ReplaceOutcome outcome = replaceFileDurably(target, temporary, content, false);
    if (outcome.failedStep == ReplaceStep::done) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (outcome.failedStep == ReplaceStep::create) {
        throw std::runtime_error("cannot write file: " + path);
    }
    throw std::runtime_error("cannot complete file write: " + path);
}

}  // namespace velmora::velm::infrastructure::config
