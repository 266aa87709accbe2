#include <zephrin/content_decoding.hpp>

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

// libdeflate decompresses in one call into a buffer of fixed size. The output may be at most
// kMaxDecodeRatio times the input (a larger result is treated as a failure), but allocating that
// bound up front would spend 100 bytes per compressed byte on every body. Instead the buffer
// starts at the size the gzip trailer announces (or a small multiple of the input for raw
// DEFLATE) and doubles while libdeflate reports too little space, never beyond the bound.

namespace zephrin {
namespace {

enum class Format { Gzip, Deflate };

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

std::size_t decodeLimit(std::size_t inputSize) {
    if (inputSize > SIZE_MAX / kMaxDecodeRatio) return SIZE_MAX;
    return std::max(inputSize * kMaxDecodeRatio, kMinDecodeCapacity);
}

// The gzip trailer ends with the uncompressed size modulo 2^32. It is only a first guess: a
// corrupt or multi-member body may announce less than it holds, and libdeflate checks it anyway.
std::size_t announcedGzipSize(std::string_view compressed) {
    if (compressed.size() < 18) return 0;
    const auto* tail =
        reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size() - 4);
    return static_cast<std::size_t>(tail[0]) | static_cast<std::size_t>(tail[1]) << 8 |
           static_cast<std::size_t>(tail[2]) << 16 | static_cast<std::size_t>(tail[3]) << 24;
}

std::size_t initialCapacity(Format format, std::string_view compressed, std::size_t limit) {
    std::size_t guess = format == Format::Gzip ? announcedGzipSize(compressed) : 0;
    if (guess == 0) guess = compressed.size() > SIZE_MAX / 4 ? limit : compressed.size() * 4;
    return std::clamp<std::size_t>(guess, 1024, limit);
}

libdeflate_result runDecompressor(libdeflate_decompressor* decompressor, Format format,
                                  std::string_view in, char* out, std::size_t outSize,
                                  std::size_t& consumed, std::size_t& produced) {
    return format == Format::Gzip
               ? libdeflate_gzip_decompress_ex(decompressor, in.data(), in.size(), out, outSize,
                                               &consumed, &produced)
               : libdeflate_deflate_decompress_ex(decompressor, in.data(), in.size(), out, outSize,
                                                  &consumed, &produced);
}

bool startsWithGzipMagic(std::string_view data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

std::string decode(Format format, std::string_view compressed) {
    const char* name = format == Format::Gzip ? "gzip" : "deflate";
    if (compressed.empty()) return {};

    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) {
        throw std::runtime_error(std::string("Failed to allocate ") + name + " decompressor");
    }
    const auto fail = [name] {
        return std::runtime_error(std::string("Failed to decompress ") + name + " data");
    };

    const std::size_t limit = decodeLimit(compressed.size());
    std::string output(initialCapacity(format, compressed, limit), '\0');
    std::size_t used = 0;
    bool decodedMember = false;
    std::string_view remaining = compressed;
    // A gzip body may hold several members, whose outputs concatenate; bytes after the last
    // member that do not start another one are ignored, as gzip tools do.
    while (!remaining.empty()) {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        const libdeflate_result result =
            runDecompressor(decompressor.get(), format, remaining, output.data() + used,
                            output.size() - used, consumed, produced);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
            if (output.size() == limit) throw fail();
            output.resize(output.size() > limit / 2 ? limit : output.size() * 2);
            continue;  // the member is decoded again from its start into the larger buffer
        }
        if (result != LIBDEFLATE_SUCCESS) {
            if (decodedMember && !startsWithGzipMagic(remaining)) break;
            throw fail();
        }
        used += produced;
        decodedMember = true;
        if (format == Format::Deflate) break;
        remaining.remove_prefix(consumed);
    }
    output.resize(used);
    return output;
}

}  // namespace

std::string decodeGzip(std::string_view compressed) {
    return decode(Format::Gzip, compressed);
}

std::string decodeDeflate(std::string_view compressed) {
    return decode(Format::Deflate, compressed);
}

}  // namespace zephrin
