#pragma once

#include <zephrin/logger.hpp>

namespace velmora::velm::infrastructure::http {

/// Swallows every message: the command line's own output must not be mixed with the library's
/// dumps, and the dumps could carry service replies.
class SilentLogger : public zephrin::LoggerAdapter {
  public:
    void trace(const std::string& message) override;
    void debug(const std::string& message) override;
    void info(const std::string& message) override;
    void warn(const std::string& message) override;
    void error(const std::string& message) override;
    void critical(const std::string& message) override;
    bool isEnabled(zephrin::LogLevel level) const override;
};

}  // namespace velmora::velm::infrastructure::http
