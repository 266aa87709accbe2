#include "application/login_page_address.hpp"

#include <stdexcept>

namespace velmora::velm::application {

std::string buildLoginPageAddress(std::string_view serverUrl, std::string_view authorizationCode,
                                  std::string_view state) {
    const std::size_t separator = serverUrl.find("://");
    if (serverUrl.size() < 3 || separator == std::string_view::npos) {
        throw std::invalid_argument("server URL must include its scheme");
    }
    const std::string_view prefix = serverUrl.substr(0, separator + 3);
    std::string_view authority = serverUrl.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.starts_with("api.")) {
        authority.remove_prefix(4);
    }
    std::string address;
    address.append(prefix).append(authority);
    address.append("/#/cli-auth?authorizationCode=").append(authorizationCode);
    address.append("&state=").append(state);
    return address;
}

}  // namespace velmora::velm::application
