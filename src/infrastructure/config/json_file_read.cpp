#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "infrastructure/config/json_file.hpp"
#include "infrastructure/config/unique_fd.hpp"

namespace velmora::velm::infrastructure::config {
namespace {

[[noreturn]] void throwUnreadable(const std::filesystem::path& file) {
    throw std::runtime_error("cannot read Velm configuration: " + file.string());
}

std::string readWholeFile(const std::filesystem::path& file) {
    // O_NONBLOCK keeps a FIFO planted at the path from hanging the command; regular files
    // ignore it.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throwUnreadable(file);
    }
    std::string content;
    std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count > 0) {
            content.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0) {
            return content;
        } else if (errno != EINTR) {
            throwUnreadable(file);
        }
    }
}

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
    const std::string content = readWholeFile(file);
    try {
        return nlohmann::json::parse(content);
    } catch (const nlohmann::json::exception& parseError) {
        throw std::runtime_error("invalid Velm configuration in " + file.string() + ": " +
                                 parserMessage(parseError, sensitivity));
    }
}

}  // namespace velmora::velm::infrastructure::config
