#include <zephrin/codec.hpp>

namespace zephrin {

std::string decodeChunked(std::string_view body) {
    ChunkWalker walker;
    switch (walker.walk(body)) {
        case ParseProgress::Malformed:
            throw walker.malformation();
        case ParseProgress::NeedMore:
            throw MalformedResponse("incomplete chunked body");
        case ParseProgress::Done:
            break;
    }
    std::string decoded(body.substr(0, walker.end()));
    decodeChunksInPlace(decoded, walker.chunks());
    return decoded;
}

}  // namespace zephrin
