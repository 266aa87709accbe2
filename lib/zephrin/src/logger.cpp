#include <zephrin/logger.hpp>

#include <ctime>
#include <iostream>
#include <mutex>

namespace zephrin {
namespace {

// Shared by every instance: the engine's threads may each hold a different logger object.
std::mutex& consoleLineMutex() {
    static std::mutex mutex;
    return mutex;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return "TRACE";
        case LogLevel::Debug:
            return "DEBUG";
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Critical:
            return "CRITICAL";
    }
    return "INFO";
}

std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);  // the C runtime's reentrant form, arguments swapped
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace

void ConsoleLoggerAdapter::trace(const std::string& message) {
    write(LogLevel::Trace, message);
}
void ConsoleLoggerAdapter::debug(const std::string& message) {
    write(LogLevel::Debug, message);
}
void ConsoleLoggerAdapter::info(const std::string& message) {
    write(LogLevel::Info, message);
}
void ConsoleLoggerAdapter::warn(const std::string& message) {
    write(LogLevel::Warn, message);
}
void ConsoleLoggerAdapter::error(const std::string& message) {
    write(LogLevel::Error, message);
}
void ConsoleLoggerAdapter::critical(const std::string& message) {
    write(LogLevel::Critical, message);
}

bool ConsoleLoggerAdapter::isEnabled(LogLevel level) const {
    return level >= LogLevel::Info;
}

void ConsoleLoggerAdapter::write(LogLevel level, const std::string& message) {
    // Through the virtual slot, so a subclass can move the threshold.
    if (!isEnabled(level)) return;
    std::ostream& stream = level >= LogLevel::Error ? std::cerr : std::cout;
    std::string line;
    line.append("[").append(localTimestamp()).append("] [").append(levelName(level)).append("] ");
    line.append(message);
    std::lock_guard lock(consoleLineMutex());
    stream << line << '\n';
    stream.flush();
}

std::shared_ptr<LoggerAdapter> defaultConsoleLogger() {
    static const std::shared_ptr<LoggerAdapter> logger = std::make_shared<ConsoleLoggerAdapter>();
    return logger;
}

}  // namespace zephrin
