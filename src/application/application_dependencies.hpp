#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "application/port/browser_opener.hpp"
#include "application/port/file_writer.hpp"
#include "application/port/http_transport.hpp"
#include "application/port/velmora_gateway.hpp"
#include "application/profile_service.hpp"
#include "config/client_config.hpp"

namespace velmora::velm::application {

using TransportFactory =
    std::function<std::unique_ptr<port::HttpTransport>(const config::ClientConfig&)>;
using GatewayFactory =
    std::function<std::unique_ptr<port::VelmoraGateway>(const config::ClientConfig&)>;
using PasswordReader = std::function<std::string(std::string_view prompt)>;
using Sleeper = std::function<void(std::int64_t milliseconds)>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
using HelpText = std::function<std::string(std::span<const std::string> topic)>;
using CompletionScript = std::function<std::string(std::string_view shell)>;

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
    /// The front end's help for a topic and completion script for a shell, printed by help and
    /// completion; an unsupported shell fails before anything is written.
    HelpText helpText;
    CompletionScript completionScript;
};

}  // namespace velmora::velm::application
