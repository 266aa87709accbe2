#include <zephrin/codec.hpp>

namespace zephrin {

std::string decodeChunked(std::string_view body) {
    std::string decoded(body);
    decodeChunkedInPlace(decoded, 0);
    return decoded;
}

}  // namespace zephrin
