// Whatever a server puts in a redirect, the follow-up request is built or refused with a URL
// error; it never carries credentials to another origin, and its head cannot be split.
#include <zephrin/codec.hpp>
#include <zephrin/redirect.hpp>

#include <stdexcept>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

const int kStatuses[] = {300, 301, 302, 303, 304, 307, 308, 399};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto method = static_cast<zephrin::RequestMethod>(data[0] % 7);
    const int status = kStatuses[data[1] % 8];
    const std::string location(reinterpret_cast<const char*>(data) + 2, size - 2);

    zephrin::HttpRequest redirected(
        method, (data[0] & 0x80) != 0 ? "https://api.example:8443/a/b" : "http://api.example/a/b");
    redirected.headers["Authorization"] = "Bearer secret";
    redirected.headers["Content-Length"] = "4";
    redirected.body = "body";
    const zephrin::HttpResponse response(status, "Moved", {{"Location", location}}, "");
    check(zephrin::shouldFollowRedirect(redirected, response, 0) == !location.empty());
    try {
        const zephrin::HttpRequest next = zephrin::buildFollowUpRequest(redirected, response);
        const bool sameOrigin = next.secure == redirected.secure &&
                                zephrin::equalsIgnoreCase(next.host, redirected.host) &&
                                next.port == redirected.port;
        check(sameOrigin || !zephrin::hasHeader(next.headers, "Authorization"));
        check(!zephrin::hasHeader(next.headers, "Content-Length"));
        const std::string wire = zephrin::serializeRequest(next);
        check(wire.find("\r\n\r\n") == wire.size() - 4 - next.body.size());
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
