#pragma once

#include "output/output_writer.hpp"
#include "records/auth_status.hpp"

namespace velmora::velm::output {

/// The token source as `auth status` names it: "environment", "keyring", "file" or "none".
std::string_view tokenSourceName(records::TokenSource source);

/// Columns PROFILE, SERVER, TOKEN and ACCEPTED ("yes", "no", or "-" without a token); the token
/// source alone under --quiet; in JSON mode the compact object of "accepted" (null without a
/// token), "profile", "server" and "tokenSource".
void renderAuthStatus(const OutputWriter& writer, const records::AuthStatus& status);

}  // namespace velmora::velm::output
