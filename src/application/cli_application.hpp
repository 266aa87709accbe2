#pragma once

#include <istream>
#include <memory>
#include <ostream>

#include "application/application_dependencies.hpp"
#include "cli/parsed_command.hpp"

namespace velmora::velm::application {

/// The streams of one command: results to `out`; prompts, notices and hidden-input newlines to
/// `err`; answers from `in`.
struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

/// Runs one parsed command: answers help, version and completion itself and hands every other
/// command to the use case of its family. Failures propagate to the caller.
class CliApplication {
  public:
    /// Throws std::invalid_argument when a factory, the password reader or the sleeper is empty.
    explicit CliApplication(ApplicationDependencies dependencies);

    /// Returns the exit status.
    int run(const cli::ParsedCommand& command, std::istream& in, std::ostream& out,
            std::ostream& err);

    /// Connection settings for the command: profile, stored token, environment and --server,
    /// then --workspace resolved against the workspace list. With `requireWorkspace`, a missing
    /// workspace is a usage error.
    config::ResolvedClientConfig resolveSession(const cli::ParsedCommand& command,
                                                bool requireWorkspace) const;

    /// A new gateway for the configuration, never null.
    std::unique_ptr<port::VelmoraGateway> acquireGateway(const config::ClientConfig& config) const;

    const ApplicationDependencies& dependencies() const noexcept { return dependencies_; }

    /// The current time of the injected monotonic clock.
    std::chrono::steady_clock::time_point now() const;

  private:
    ApplicationDependencies dependencies_;
};

}  // namespace velmora::velm::application
