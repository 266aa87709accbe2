#pragma once

#include <istream>
#include <memory>
#include <ostream>

#include "application/application_dependencies.hpp"
#include "application/opened_session.hpp"
#include "application/parsed_command.hpp"

namespace velmora::velm::application {

/// Runs one parsed command: looks up its handler, opens the session the handler needs and hands
/// it one CommandContext. Failures propagate to the caller.
class CliApplication {
  public:
    /// Throws std::invalid_argument when a factory, the password reader or the sleeper is empty.
    explicit CliApplication(ApplicationDependencies dependencies);

    /// Returns the exit status.
    int run(const application::ParsedCommand& command, std::istream& in, std::ostream& out,
            std::ostream& err);

    /// Connection settings for the command: profile, stored token, environment and --server,
    /// then --workspace resolved against the workspace list. With `requireWorkspace`, a missing
    /// workspace is a usage error. A trace of that lookup goes to `diagnostics`. A token in the
    /// keyring is fetched unless `keyringLookup` skips it and no --workspace needs it.
    config::ResolvedClientConfig resolveClientConfig(
        const application::ParsedCommand& command, bool requireWorkspace, std::ostream& diagnostics,
        KeyringLookup keyringLookup = KeyringLookup::Fetch) const;

  private:
    /// Opens what `need` asks for: settings, then the workspace requirement, then the token
    /// check, then the gateway.
    OpenedSession openSession(SessionNeed need, const application::ParsedCommand& command,
                              std::ostream& diagnostics) const;

    ApplicationDependencies dependencies_;
};

}  // namespace velmora::velm::application
