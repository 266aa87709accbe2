#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

namespace velmora::velm::application::port {

/// A compiled filter over JSON documents (a jq program).
class JsonFilter {
  public:
    virtual ~JsonFilter() = default;

    /// Runs the filter over one document and writes each result on a line of its own: a string
    /// as its raw text, anything else as compact JSON. A result is written as soon as it is
    /// produced. Throws std::runtime_error when the document is not JSON or the program fails,
    /// after the results that came before the failure.
    virtual void run(std::string_view document, std::ostream& out) = 0;
};

/// Compiles an expression; throws std::invalid_argument naming the problem when it does not
/// compile.
using JsonFilterCompiler = std::function<std::unique_ptr<JsonFilter>(std::string_view)>;

}  // namespace velmora::velm::application::port
