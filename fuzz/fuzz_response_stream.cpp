// A connection's read buffer as the engine handles it: cut each complete response from the
// front, build it from what the scan found, decode its body. What the scan calls complete must
// build without error into a status code other than 0 and a body no longer than the message,
// and parsing the message on its own must give the same response.
#include <zephrin/codec.hpp>

#include <string>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto method = static_cast<zephrin::RequestMethod>(data[0] % 7);
    const bool closed = (data[0] & 0x80) != 0;
    std::string buffer(reinterpret_cast<const char*>(data) + 1, size - 1);
    zephrin::ResponseScanState state;
    for (int responses = 0; responses < 64; ++responses) {
        zephrin::ResponseFraming framing;
        if (zephrin::scanResponse(buffer, method, closed, framing, state) !=
            zephrin::ResponseCompleteness::Complete) {
            break;
        }
        const std::string message = buffer.substr(0, framing.messageLength);
        buffer.erase(0, framing.messageLength);
        zephrin::HttpResponse response;
        zephrin::HttpResponse alone;
        try {
            response = zephrin::parseResponse(std::string(message), state);
            alone = zephrin::parseResponse(message, method);
        } catch (...) {
            check(false);
        }
        state.reset();
        check(alone.statusCode == response.statusCode &&
              alone.statusMessage == response.statusMessage && alone.version == response.version &&
              alone.headers == response.headers && alone.rawBody == response.rawBody);
        // Any three digits but "000" (which reads as no status) make a status line.
        check(response.statusCode >= 1 && response.statusCode <= 999);
        check(response.rawBody.size() <= message.size());
        (void)response.body();
    }
    return 0;
}
