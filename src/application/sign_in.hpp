#pragma once

#include <string>

#include "application/profile_service.hpp"
#include "config/client_config.hpp"
#include "output/output_writer.hpp"
#include "records/auth.hpp"
#include "records/profile.hpp"

namespace velmora::velm::application {

/// The configuration sign-in calls use: no stored token and no workspace, so an expired token or
/// a workspace of another account never reaches them.
config::ClientConfig anonymousConfig(const config::ClientConfig& config);

/// Stores the token for the profile in `store`, creating the profile with `serverUrl` when it does
/// not exist yet, and makes the profile active. The token leaves the other store.
void recordSignIn(application::ProfileService& profiles, const std::string& profileName,
                  const std::string& serverUrl, const std::string& accessToken,
                  records::TokenStore store);

/// Prints the signed-in user; in JSON mode as the compact object of its four fields.
void printSignedInUser(const output::OutputWriter& writer, const records::User& user);

}  // namespace velmora::velm::application
