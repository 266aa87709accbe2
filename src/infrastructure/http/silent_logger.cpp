#include "infrastructure/http/silent_logger.hpp"

namespace velmora::velm::infrastructure::http {

void SilentLogger::trace(const std::string&) {}
void SilentLogger::debug(const std::string&) {}
void SilentLogger::info(const std::string&) {}
void SilentLogger::warn(const std::string&) {}
void SilentLogger::error(const std::string&) {}
void SilentLogger::critical(const std::string&) {}
bool SilentLogger::isEnabled(zephrin::LogLevel) const {
    return false;
}

}  // namespace velmora::velm::infrastructure::http
