#include "infrastructure/config/configuration_directory.hpp"

#include <cstdlib>
#include <stdexcept>

namespace velmora::velm::infrastructure::config {
namespace {

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path configurationDirectory() {
    if (const char* base = nonEmptyVariable("XDG_CONFIG_HOME")) {
        return std::filesystem::path(base) / "Velm";
    }
    if (const char* home = nonEmptyVariable("HOME")) {
        return std::filesystem::path(home) / ".config" / "Velm";
    }
    throw std::runtime_error("XDG_CONFIG_HOME or HOME is required for Velm configuration");
}

}  // namespace velmora::velm::infrastructure::config
