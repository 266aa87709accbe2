#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "application/port/json_filter.hpp"

namespace velmora::velm::application::testing {

/// Writes "<expression> <- <document>" for each document, so a test sees what the filter was
/// given; the expression "!" does not compile.
class LabellingJsonFilter final : public port::JsonFilter {
  public:
    explicit LabellingJsonFilter(std::string_view expression) : expression_(expression) {}

    void run(std::string_view document, std::ostream& out) override {
        out << expression_ << " <- " << document << '\n';
    }

    static std::unique_ptr<port::JsonFilter> compile(std::string_view expression) {
        if (expression == "!") {
            throw std::invalid_argument("--jq expression does not compile: !");
        }
        return std::make_unique<LabellingJsonFilter>(expression);
    }

  private:
    std::string expression_;
};

}  // namespace velmora::velm::application::testing
