#pragma once

#include <string_view>

namespace zephrin {

/// Request methods; GET to DELETE share their numbers with the application's transport methods.
enum class RequestMethod : int {
    GET = 0,
    POST = 1,
    PUT = 2,
    PATCH = 3,
    DELETE = 4,
    HEAD = 5,
    OPTIONS = 6,
};

/// The token written on the request line; any value outside the enumeration is written as "GET".
std::string_view methodToken(RequestMethod method);

}  // namespace zephrin
