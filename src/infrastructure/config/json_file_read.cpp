#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "config/utf8_path.hpp"
#include "infrastructure/config/durable_file.hpp"
#include "infrastructure/config/json_file.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

// The parser quotes the text around a failure ("last read: '…'", "parsing '…'"). In a secret
// document that text can be part of a token, so the quotation is cut off.
std::string parserMessage(const nlohmann::json::exception& error, DocumentSensitivity sensitivity) {
    std::string message = error.what();
    if (sensitivity != DocumentSensitivity::secret) {
        return message;
    }
    for (const std::string_view marker :
         {std::string_view("; last read: "), std::string_view(" parsing '")}) {
        if (const auto at = message.find(marker); at != std::string::npos) {
            message.erase(at);
        }
    }
    return message;
}

}  // namespace

nlohmann::json readJsonFile(const std::filesystem::path& file, const nlohmann::json& fallback,
                            DocumentSensitivity sensitivity) {
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    if (error) {
        throw std::filesystem::filesystem_error("exists", file, error);
    }
    if (!exists) {
        return fallback;
    }
    const std::optional<std::string> content = readRegularFile(file);
    if (!content) {
        throw std::runtime_error("cannot read Velm configuration: " + velm::config::pathText(file));
    }
    try {
        return nlohmann::json::parse(*content);
    } catch (const nlohmann::json::exception& parseError) {
        throw std::runtime_error("invalid Velm configuration in " + velm::config::pathText(file) +
                                 ": " + parserMessage(parseError, sensitivity));
    }
}

}  // namespace velmora::velm::infrastructure::config
