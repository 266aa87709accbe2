#include <zephrin/codec.hpp>

#include <limits>
#include <stdexcept>

#include "http_head.hpp"

namespace zephrin {

std::string decodeChunked(std::string_view body) {
    std::string result;
    result.reserve(body.size());
    std::size_t position = 0;
    while (position < body.size()) {
        if (body.size() - position < 2) break;
        const std::size_t lineEnd = body.find("\r\n", position);
        if (lineEnd == std::string_view::npos) break;

        // Errors carry the text the standard conversion would, since callers report what().
        const detail::ChunkSize size =
            detail::parseChunkSizeLine(body.substr(position, lineEnd - position));
        if (size.status == detail::ChunkSizeStatus::Invalid) throw std::invalid_argument("stoul");
        if (size.status == detail::ChunkSizeStatus::TooLarge ||
            size.value > std::numeric_limits<std::uint32_t>::max()) {
            throw std::out_of_range("stoul");
        }
        if (size.value == 0) break;

        const std::size_t dataBegin = lineEnd + 2;
        if (body.size() - dataBegin < size.value) break;
        result.append(body.substr(dataBegin, size.value));
        // The CRLF after the data is skipped without being checked.
        position = dataBegin + size.value + 2;
    }
    return result;
}

}  // namespace zephrin
