#pragma once

#include <string>
#include <string_view>

namespace velmora::velm::application::port {

/// Writes files the user names on the command line.
class FileWriter {
  public:
    virtual ~FileWriter() = default;

    /// Replaces the file at `path` (UTF-8) with `content` through a temporary file beside it and
    /// a rename, so an interrupted write never leaves a half-written file. Throws
    /// std::runtime_error("cannot write file: <path>") when the file cannot be created and
    /// "cannot complete file write: <path>" when writing or replacing fails.
    virtual void replaceFile(const std::string& path, std::string_view content) = 0;
};

}  // namespace velmora::velm::application::port
