// Corrupt or explosive gzip and deflate bodies come back raw; decoding never exceeds its bound.
#include <zephrin/content_decoding.hpp>
#include <zephrin/http_response.hpp>

#include <algorithm>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool gzip = (data[0] & 1) != 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t bound =
        std::max(body.size() * zephrin::kMaxDecodeRatio, zephrin::kMinDecodeCapacity);
    try {
        const std::string decoded = gzip ? zephrin::decodeGzip(body) : zephrin::decodeDeflate(body);
        if (decoded.size() > bound) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    const zephrin::HttpResponse response(200, "OK",
                                         {{"Content-Encoding", gzip ? "gzip" : "deflate"}}, body);
    if (response.body().size() > bound) __builtin_trap();
    return 0;
}
