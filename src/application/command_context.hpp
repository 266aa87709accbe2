#pragma once

#include <chrono>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

#include "application/application_dependencies.hpp"
#include "application/opened_session.hpp"
#include "application/parsed_command.hpp"
#include "application/port/velmora_gateway.hpp"
#include "config/client_config.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

/// The streams of one command: results to `out`; prompts, notices and hidden-input newlines to
/// `err`; answers from `in`.
struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

/// Everything a command handler works with; nothing leads back to the dispatcher.
struct CommandContext {
    const ApplicationDependencies& dependencies;
    const application::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    const OpenedSession& opened;

    /// A gateway for settings other than the session's (sign-in uses one without a token).
    std::unique_ptr<port::VelmoraGateway> openGateway(const config::ClientConfig& config) const;

    /// The current time of the injected monotonic clock.
    std::chrono::steady_clock::time_point now() const;

    /// The profile's resolved settings the session was opened with; an internal error for a
    /// command that declared no session.
    const config::ResolvedClientConfig& resolvedConfig() const;

    /// The session's gateway; an internal error for a command that declared no signed-in session.
    port::VelmoraGateway& gateway() const;

    std::string_view operand(std::size_t index) const { return command.operand(index); }
};

}  // namespace velmora::velm::application
