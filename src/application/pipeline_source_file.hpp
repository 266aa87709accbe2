#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace velmora::velm::application {

/// The whole pipeline source named by --file, bytes unchanged: "-" is the rest of `in`, anything
/// else a path. Throws std::runtime_error("cannot open file: <path>").
std::string readPipelineSource(std::string_view path, std::istream& in);

/// Replaces the file at `path` with `source` through a temporary file beside it and a rename, so
/// an interrupted export never leaves a half-written file. "-" is an ordinary file name here.
/// Throws std::runtime_error("cannot write file: <path>") when the file cannot be created and
/// "cannot complete file write: <path>" when writing or replacing fails.
void writePipelineSource(const std::string& path, std::string_view source);

}  // namespace velmora::velm::application
