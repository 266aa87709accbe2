// Whatever a server sends, parsing yields a response or a conversion error for a bad chunk size.
#include <zephrin/codec.hpp>

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const zephrin::HttpResponse response = zephrin::parseResponse(text);
        if (response.statusCode < 0 || response.statusCode > 999) __builtin_trap();
        if (response.rawBody.size() > size) __builtin_trap();
        (void)response.body();
        (void)response.contentLength();
        (void)response.contentType();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
