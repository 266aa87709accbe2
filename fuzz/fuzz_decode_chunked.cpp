// De-chunking a whole body either yields no more bytes than it was given or fails with a
// MalformedResponse, never another error.
#include <zephrin/codec.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const std::string decoded = zephrin::decodeChunked(body);
        if (decoded.size() > size) __builtin_trap();
    } catch (const zephrin::MalformedResponse&) {
    }
    return 0;
}
