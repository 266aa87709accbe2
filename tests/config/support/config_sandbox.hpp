#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/support/temporary_directory.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::testing {

/// A private configuration home for one test: XDG_CONFIG_HOME (APPDATA on Windows) points into a
/// temporary directory, HOME (USERPROFILE) is moved there too, and the VELMORA_* variables are
/// cleared; all restored afterwards.
class ConfigSandbox {
  public:
    ConfigSandbox() {
        environment.set("XDG_CONFIG_HOME", (root.path() / "xdg").string());
        environment.set("HOME", (root.path() / "home").string());
        environment.set("APPDATA", (root.path() / "xdg").string());
        environment.set("USERPROFILE", (root.path() / "home").string());
        for (const char* name : {"VELMORA_SERVER_URL", "VELMORA_ACCESS_TOKEN",
                                 "VELMORA_HTTP_TIMEOUT_SECONDS", "VELMORA_ALLOW_INSECURE_HTTP"}) {
            environment.unset(name);
        }
    }

    std::filesystem::path directory() const { return root.path() / "xdg" / "Velm"; }
    std::filesystem::path profilesFile() const { return directory() / "profiles.json"; }
    std::filesystem::path credentialsFile() const { return directory() / "credentials.json"; }

    void writeFile(const std::filesystem::path& file, const std::string& content) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

    TemporaryDirectory root;
    ScopedEnvironment environment;
};

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace velmora::velm::testing
