#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace velmora::velm::testing {

/// Sets or unsets environment variables and restores every touched variable on destruction.
class ScopedEnvironment {
  public:
    ScopedEnvironment() = default;
    /// Sets `name` to `value`, or unsets it when `value` is null.
    ScopedEnvironment(const std::string& name, const char* value) {
        value ? set(name, value) : unset(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    void set(const std::string& name, const std::string& value) {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name) {
        remember(name);
        ::unsetenv(name.c_str());
    }

    void assign(const std::string& name, const std::optional<std::string>& value) {
        value ? set(name, *value) : unset(name);
    }

  private:
    void remember(const std::string& name) {
        if (saved_.count(name) == 0) {
            const char* value = std::getenv(name.c_str());
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace velmora::velm::testing
