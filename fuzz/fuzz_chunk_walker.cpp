// The chunk walker, fed a body in arrivals of any size, agrees with a fresh walk of every
// prefix; the chunks it keeps are in order, each between a CRLF ending its size line and the
// CRLF it must be followed by; Malformed is final; decoding while walking agrees with decoding
// from the list; and the data it found, chunked again in the plainest form, walks back to the
// same data.
#include <zephrin/chunk_walker.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "arrivals.hpp"

namespace {

void checkChunks(const zephrin::ChunkWalker& walker, std::string_view body) {
    std::size_t previousEnd = 0;
    for (const zephrin::ByteSpan& chunk : walker.chunks()) {
        check(chunk.length > 0 && chunk.offset >= previousEnd + 3);
        check(body.substr(chunk.offset - 2, 2) == "\r\n");
        check(body.substr(chunk.offset + chunk.length, 2) == "\r\n");
        previousEnd = chunk.offset + chunk.length + 2;
    }
}

std::string plainlyChunked(const std::string& data, std::size_t piece) {
    std::string body;
    char line[32];
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::size_t size = std::min(piece, data.size() - at);
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        body.append(line).append(data, at, size).append("\r\n");
    }
    return body + "0\r\n\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t step = 1 + data[0] % 64;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);

    zephrin::ChunkWalker resumed;
    zephrin::ParseProgress before = zephrin::ParseProgress::NeedMore;
    forEachArrival(body, step, [&](std::string_view prefix) {
        zephrin::ChunkWalker fresh;
        const zephrin::ParseProgress answer = fresh.walk(prefix);
        check(resumed.walk(prefix) == answer);
        if (before != zephrin::ParseProgress::NeedMore) check(answer == before);
        if (answer == zephrin::ParseProgress::Malformed) {
            check(std::strcmp(fresh.malformation().what(), resumed.malformation().what()) == 0);
        } else {
            check(fresh.chunks().size() == resumed.chunks().size());
            checkChunks(fresh, prefix);
        }
        if (answer == zephrin::ParseProgress::Done) {
            check(fresh.end() == resumed.end() && fresh.end() <= prefix.size());
            check(prefix.substr(fresh.end() - 4, 4) == "\r\n\r\n");
        }
        before = answer;
    });
    // Decoding while walking, as done when the list of chunks was given up, agrees with
    // decoding from the list, and fails for the same reason.
    std::string walked(body);
    try {
        zephrin::decodeChunkedInPlace(walked, 0);
        check(before == zephrin::ParseProgress::Done);
    } catch (const zephrin::MalformedResponse& error) {
        check(before != zephrin::ParseProgress::Done);
        check(before == zephrin::ParseProgress::NeedMore ||
              std::strcmp(error.what(), resumed.malformation().what()) == 0);
    }
    if (before != zephrin::ParseProgress::Done) return 0;

    std::string decoded(body.substr(0, resumed.end()));
    zephrin::decodeChunksInPlace(decoded, resumed.chunks());
    check(decoded.size() <= body.size());
    check(walked == decoded);
    const std::string again = plainlyChunked(decoded, step);
    zephrin::ChunkWalker rewalk;
    check(rewalk.walk(again) == zephrin::ParseProgress::Done && rewalk.end() == again.size());
    std::string redecoded = again;
    zephrin::decodeChunksInPlace(redecoded, rewalk.chunks());
    check(redecoded == decoded);
    return 0;
}
