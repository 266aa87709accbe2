/*
 * Maps a request method to the token that opens the request line; GET has no case of its own and
 * comes from the default branch.
 */
#include <zephrin/request_method.hpp>

namespace zephrin {

std::string_view methodToken(RequestMethod method) {
    switch (method) {
        case RequestMethod::POST:
            return "POST";
        case RequestMethod::PUT:
            return "PUT";
        case RequestMethod::PATCH:
            return "PATCH";
        case RequestMethod::DELETE:
            return "DELETE";
        case RequestMethod::HEAD:
            return "HEAD";
        case RequestMethod::OPTIONS:
            return "OPTIONS";
        default:
            return "GET";
    }
}

}  // namespace zephrin
