#pragma once

// The engine's debug trace: one line per event, handed to the configuration's trace sink.
// Credentials never reach it: header values that carry them are replaced by "***", and bodies
// only appear as sizes.

#include <zephrin/config.hpp>
#include <zephrin/http_response.hpp>

#include <string>

namespace zephrin::detail {

/// Whether a header's value must not be traced: Authorization, Proxy-Authorization, Cookie,
/// Set-Cookie and every name containing "token" (any letter case).
bool isSecretHeader(const std::string& name);

/// Traces each line of a serialised request's head, secrets masked, then the body's size.
void traceRequest(const TraceSink& trace, const std::string& wireBytes);

/// Traces how a request ended: the status line, headers (secrets masked) and body size of an
/// answer, or the failure, with the milliseconds since `startedNanos`.
void traceOutcome(const TraceSink& trace, const HttpResponse& response, std::int64_t startedNanos);

}  // namespace zephrin::detail
