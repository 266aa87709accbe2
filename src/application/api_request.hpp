#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "application/parsed_command.hpp"
#include "application/port/http_transport.hpp"

namespace velmora::velm::application {

/// What `velm api`'s options ask for, checked before anything is sent. Every problem is an
/// invalid-argument exception naming the option.
struct ApiRequestOptions {
    port::HttpMethod method = port::HttpMethod::GET;
    std::map<std::string, std::string> headers;
    /// From --field and --raw-field: a compact JSON object for the body, or, for GET and HEAD,
    /// a query string ("?k=v&...").
    std::string fieldsBody;
    std::string fieldsQuery;
    /// The --input file ("-" for the standard input), read when the request is sent.
    std::optional<std::string> inputPath;
    bool includeHead = false;
};

ApiRequestOptions apiRequestOptionsOf(const ParsedCommand& command);

/// The server-relative path of `target`: a path (a missing leading "/" is added) or an absolute
/// URL on `serverUrl`'s own origin, so that the token goes nowhere else.
std::string apiRequestPath(std::string_view target, const std::string& serverUrl);

}  // namespace velmora::velm::application
