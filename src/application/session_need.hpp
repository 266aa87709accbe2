#pragma once

#include <cstdint>

namespace velmora::velm::application {

/// What a command needs opened before its handler runs. The dispatcher opens it once, in this
/// order: the session's settings, then the workspace requirement, then the access token, then the
/// gateway.
enum class SessionNeed : std::uint8_t {
    /// Nothing: no configuration is read.
    None,
    /// The profile's settings, signed in or not, for commands that never send the stored token:
    /// sign-in commands and the service probe. A token in the keyring is not fetched.
    Configured,
    /// The profile's settings with its token when it has one, which need not be: auth status.
    ConfiguredWithToken,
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

}  // namespace velmora::velm::application
