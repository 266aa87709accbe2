#pragma once

#include <cstdint>

namespace velmora::velm::output {

enum class OutputFormat : std::uint8_t { Table = 0, Json = 1 };

/// How one command prints its results: JSON wins over --quiet, which wins over tables.
struct OutputMode {
    OutputFormat format = OutputFormat::Table;
    bool quiet = false;
};

}  // namespace velmora::velm::output
