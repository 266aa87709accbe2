#pragma once

#include <string>
#include <string_view>

#include "application/port/file_writer.hpp"

namespace velmora::velm::infrastructure::config {

/// Replaces user-named files durably, as the configuration files are; each write gets a
/// temporary name of its own, since nothing locks a user's file against a second velm.
class ReplacingFileWriter final : public application::port::FileWriter {
  public:
    void replaceFile(const std::string& path, std::string_view content) override;
};

}  // namespace velmora::velm::infrastructure::config
