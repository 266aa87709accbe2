#include <process.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "infrastructure/config/private_cache_file.hpp"

namespace velmora::velm::infrastructure::config {

std::optional<std::filesystem::path> cacheDirectory() {
    const wchar_t* base = ::_wgetenv(L"LOCALAPPDATA");
    if (base == nullptr || *base == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(base) / L"Velm" / L"cache";
}

// The local application data directory is private to its user; files carry no mode of their
// own there, so what remains to check is that nothing is a link.
bool preparePrivateDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const auto status = std::filesystem::symlink_status(directory, error);
    return !error && std::filesystem::is_directory(status);
}

std::optional<std::string> readPrivateFile(const std::filesystem::path& file, std::size_t limit) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(file, error) > limit || error) {
        return std::nullopt;
    }
    std::ifstream stream(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream && !stream.eof()) {
        return std::nullopt;
    }
    return content;
}

bool replacePrivateFile(const std::filesystem::path& file, std::string_view text) {
    static std::atomic<unsigned> sequence{0};
    std::random_device entropy;
    std::filesystem::path temporary = file;
    temporary += L"." + std::to_wstring(::_getpid()) + L"-" + std::to_wstring(entropy()) + L"-" +
                 std::to_wstring(sequence++) + L".tmp";
    std::error_code error;
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.close();
        if (!stream) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace velmora::velm::infrastructure::config
