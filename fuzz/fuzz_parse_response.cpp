// Whatever a server sends, parsing yields a response or a MalformedResponse, never another error.
#include <zephrin/codec.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const zephrin::HttpResponse response = zephrin::parseResponse(text);
        if (response.statusCode < 1 || response.statusCode > 999) __builtin_trap();
        if (response.rawBody.size() > size) __builtin_trap();
        (void)response.body();
        (void)response.contentLength();
        (void)response.contentType();
    } catch (const zephrin::MalformedResponse&) {
    }
    return 0;
}
