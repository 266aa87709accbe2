#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "application/port/browser_opener.hpp"
#include "application/port/file_writer.hpp"
#include "application/port/http_transport.hpp"
#include "application/port/json_filter.hpp"
#include "application/port/velmora_gateway.hpp"
#include "application/port/wait_console.hpp"
#include "application/profile_service.hpp"
#include "config/client_config.hpp"

namespace velmora::velm::application {

// Both factories get the command's error stream, where a network trace (VELM_DEBUG) goes.
using TransportFactory = std::function<std::unique_ptr<port::HttpTransport>(
    const config::ClientConfig&, std::ostream& diagnostics)>;
using GatewayFactory = std::function<std::unique_ptr<port::VelmoraGateway>(
    const config::ClientConfig&, std::ostream& diagnostics)>;
using PasswordReader = std::function<std::string(std::string_view prompt)>;
using Sleeper = std::function<void(std::int64_t milliseconds)>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

/// Everything the application needs from outside its layer; the entry point fills it with the
/// real adapters and tests with fakes.
struct ApplicationDependencies {
    TransportFactory transportFactory;
    GatewayFactory gatewayFactory;
    application::ProfileService& profileService;
    /// Files named on the command line, such as an exported pipeline source.
    port::FileWriter& fileWriter;
    PasswordReader passwordReader;
    Sleeper sleeper;
    /// Absent means no browser sign-in is possible.
    std::shared_ptr<port::BrowserOpener> browserOpener;
    /// Deadlines of waits (browser sign-in); the steady clock when left empty.
    MonotonicClock clock;
    /// Compiles --jq expressions; only a command given --jq needs it.
    port::JsonFilterCompiler jsonFilterCompiler;
    /// The console while a command waits for a run; absent means no live line and Ctrl-C as
    /// the platform has it.
    std::shared_ptr<port::WaitConsole> waitConsole;
    /// Today's date and time, to tell how long a run has been going; the system clock when
    /// left empty.
    WallClock wallClock;
};

/// A new gateway from the factory, never null (an empty result is an internal error).
std::unique_ptr<port::VelmoraGateway> openGateway(const ApplicationDependencies& dependencies,
                                                  const config::ClientConfig& config,
                                                  std::ostream& diagnostics);

/// The injected clock's time, or the steady clock's when none was injected.
std::chrono::steady_clock::time_point currentTime(const ApplicationDependencies& dependencies);

}  // namespace velmora::velm::application
