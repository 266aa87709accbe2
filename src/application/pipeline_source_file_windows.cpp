#include "application/pipeline_source_file.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "application/file_path.hpp"

namespace velmora::velm::application {
namespace {

bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

/// A temporary name in the target's own directory, so the rename stays on one volume.
HANDLE createTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path;
        temporary += ".velm-" + std::to_string(::GetCurrentProcessId()) + "-" +
                     std::to_string(attempt) + ".tmp";
        const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

void writePipelineSource(const std::string& path, std::string_view source) {
    const std::filesystem::path target = pathFromUtf8(path);
    std::filesystem::path temporary;
    const HANDLE file = createTemporaryBeside(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot write file: " + path);
    }
    const bool written = writeAll(file, source) && ::FlushFileBuffers(file);
    const bool closed = ::CloseHandle(file) != 0;
    if (!written || !closed ||
        !::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        throw std::runtime_error("cannot complete file write: " + path);
    }
}

}  // namespace velmora::velm::application
