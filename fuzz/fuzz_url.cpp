// URL parsing raises only its documented errors, and what it accepts cannot break the request
// head: no line break in the path, no control character in the host.
#include <zephrin/codec.hpp>
#include <zephrin/url.hpp>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    try {
        const zephrin::HttpRequest request(zephrin::RequestMethod::GET, url);
        if (request.path.empty() || request.path[0] != '/') __builtin_trap();
        if (request.path.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        for (char c : request.host) {
            if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '/') __builtin_trap();
        }
        const std::string wire = zephrin::serializeRequest(request);
        if (wire.find("\r\n\r\n") != wire.size() - 4) __builtin_trap();
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    try {
        if (zephrin::ensureNoRoutePlaceholder(url) != url) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
