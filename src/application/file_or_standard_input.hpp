#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace velmora::velm::application {

/// The whole content named by a file option (a pipeline's --file, `api --input`), bytes
/// unchanged: "-" is the rest of `in`, anything else a path. Throws
/// std::runtime_error("cannot open file: <path>").
std::string readFileOrStandardInput(std::string_view path, std::istream& in);

}  // namespace velmora::velm::application
