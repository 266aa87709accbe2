#pragma once

#include <memory>
#include <string>

namespace zephrin {

enum class LogLevel : int { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Critical = 5 };

/// Where the library sends its request and response dumps.
class LoggerAdapter {
  public:
    virtual ~LoggerAdapter() = default;
    virtual void trace(const std::string& message) = 0;
    virtual void debug(const std::string& message) = 0;
    virtual void info(const std::string& message) = 0;
    virtual void warn(const std::string& message) = 0;
    virtual void error(const std::string& message) = 0;
    virtual void critical(const std::string& message) = 0;
    virtual bool isEnabled(LogLevel level) const = 0;
};

/// Writes "[YYYY-mm-dd HH:MM:SS] [LEVEL] message" lines: ERROR and CRITICAL to standard error,
/// the rest to standard output. Info and above are enabled. One process-wide lock serialises the
/// lines of every instance so lines written from different threads never interleave.
class ConsoleLoggerAdapter : public LoggerAdapter {
  public:
    void trace(const std::string& message) override;
    void debug(const std::string& message) override;
    void info(const std::string& message) override;
    void warn(const std::string& message) override;
    void error(const std::string& message) override;
    void critical(const std::string& message) override;
    bool isEnabled(LogLevel level) const override;

  private:
    void write(LogLevel level, const std::string& message);
};

/// The console logger created once per process and shared by every default configuration.
std::shared_ptr<LoggerAdapter> defaultConsoleLogger();

}  // namespace zephrin
