#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "application/application_dependencies.hpp"
#include "application/parsed_command.hpp"
#include "application/port/velmora_gateway.hpp"
#include "config/client_config.hpp"
#include "output/output_writer.hpp"

namespace velmora::velm::application {

class CliApplication;

/// The streams of one command: results to `out`; prompts, notices and hidden-input newlines to
/// `err`; answers from `in`.
struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

/// What a command needs opened before its handler runs. The dispatcher opens it once, in this
/// order: the session's settings, then the workspace requirement, then the access token, then the
/// gateway.
enum class SessionNeed : std::uint8_t {
    /// Nothing: no configuration is read.
    None,
    /// The profile's settings, signed in or not: sign-in commands and the service probe.
    Configured,
    /// An access token; the workspace travels with every call when there is one.
    SignedIn,
    /// An access token, and a gateway that never sends the workspace: workspaces, organizations and
    /// teams live above any workspace.
    SignedInOutsideWorkspace,
    /// An access token and an active workspace.
    SignedInWithWorkspace,
    /// As SignedInWithWorkspace when --resource is absent (the workspace is then the resource),
    /// else as SignedIn.
    SignedInWithWorkspaceUnlessResource,
};

/// The session and gateway the dispatcher opened for one command; either may be absent, as the
/// command's SessionNeed says.
struct OpenedSession {
    std::optional<config::ResolvedClientConfig> settings;
    std::unique_ptr<port::VelmoraGateway> gateway;
};

/// Everything a command handler works with.
struct CommandContext {
    CliApplication& application;
    const application::ParsedCommand& command;
    const CommandStreams& streams;
    const output::OutputWriter& writer;
    const OpenedSession& opened;

    const ApplicationDependencies& dependencies() const;

    /// The session's settings; an internal error for a command that declared no session.
    const config::ResolvedClientConfig& session() const;

    /// The session's gateway; an internal error for a command that declared no signed-in session.
    port::VelmoraGateway& gateway() const;

    std::string_view operand(std::size_t index) const { return command.operand(index); }
};

}  // namespace velmora::velm::application
