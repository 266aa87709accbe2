#include "infrastructure/config/configuration_directory.hpp"

#include <cstdlib>
#include <stdexcept>

namespace velmora::velm::infrastructure::config {
namespace {

// The wide environment, so that a profile directory with non-ASCII letters keeps its name
// whatever the system's ANSI code page is.
const wchar_t* nonEmptyVariable(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value != nullptr && *value != L'\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path configurationDirectory() {
    if (const wchar_t* base = nonEmptyVariable(L"APPDATA")) {
        return std::filesystem::path(base) / L"Velm";
    }
    if (const wchar_t* profile = nonEmptyVariable(L"USERPROFILE")) {
        return std::filesystem::path(profile) / L"AppData" / L"Roaming" / L"Velm";
    }
    throw std::runtime_error("APPDATA or USERPROFILE is required for Velm configuration");
}

}  // namespace velmora::velm::infrastructure::config
