#pragma once

#include <string>
#include <string_view>

namespace velmora::velm::application {

/// The browser page where the user approves a sign-in. The page lives on the service's web host:
/// the API origin with a leading "api." label dropped from its authority. Throws
/// std::invalid_argument("server URL must include its scheme") for a URL without "://".
std::string buildLoginPageAddress(std::string_view serverUrl, std::string_view authorizationCode,
                                  std::string_view state);

}  // namespace velmora::velm::application
