#pragma once

#include "application/command_context.hpp"
#include "config/client_config.hpp"
#include "records/auth.hpp"

namespace velmora::velm::application {

/// Signs in through the browser with a proof-key exchange: requests an authorization code, shows
/// and opens the login page, then polls at the service's interval until the user approved the
/// sign-in or the code expired. Progress goes to the error stream. Nothing is stored here.
records::AuthSession runBrowserLogin(const CommandContext& context,
                                     const config::ClientConfig& anonymous);

}  // namespace velmora::velm::application
