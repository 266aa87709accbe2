#include <zephrin/codec.hpp>

#include <cstring>
#include <limits>
#include <stdexcept>

#include "http_head.hpp"

namespace zephrin {
namespace detail {

std::size_t compactChunks(std::string& text, std::size_t from) {
    // Data only ever moves towards the front (every chunk's size line and CRLF are dropped), so
    // the bytes still to be read are never overwritten.
    const std::string_view body(text);
    std::size_t write = from;
    std::size_t position = from;
    while (position < body.size()) {
        if (body.size() - position < 2) break;
        const std::size_t lineEnd = body.find("\r\n", position);
        if (lineEnd == std::string_view::npos) break;

        // Errors carry the text the standard conversion would, since callers report what().
        const ChunkSize size = parseChunkSizeLine(body.substr(position, lineEnd - position));
        if (size.status == ChunkSizeStatus::Invalid) throw std::invalid_argument("stoul");
        if (size.status == ChunkSizeStatus::TooLarge ||
            size.value > std::numeric_limits<std::uint32_t>::max()) {
            throw std::out_of_range("stoul");
        }
        if (size.value == 0) break;

        const std::size_t dataBegin = lineEnd + 2;
        if (body.size() - dataBegin < size.value) break;
        std::memmove(text.data() + write, text.data() + dataBegin, size.value);
        write += size.value;
        // The CRLF after the data is skipped without being checked.
        position = dataBegin + size.value + 2;
    }
    return write;
}

}  // namespace detail

std::string decodeChunked(std::string_view body) {
    std::string result(body);
    result.resize(detail::compactChunks(result, 0));
    return result;
}

}  // namespace zephrin
