// De-chunking stops quietly at truncation, raises only the conversion errors, and never
// produces more bytes than it was given.
#include <zephrin/codec.hpp>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    try {
        const std::string decoded = zephrin::decodeChunked(body);
        if (decoded.size() > size) __builtin_trap();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
