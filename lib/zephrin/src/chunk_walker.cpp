#include <zephrin/chunk_walker.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "http_head.hpp"

namespace zephrin {
namespace {

constexpr std::string_view kCrlf = "\r\n";

// Where a search for CRLF may resume after it failed on a buffer of `size` bytes: a match could
// straddle the old end by one byte.
std::size_t resumePoint(std::size_t from, std::size_t size) {
    return size > from + 1 ? size - 1 : from;
}

// Size lines are a few bytes long: looking at them directly beats a call to a vectorised
// search, which remains for a long line.
std::size_t findCrlf(std::string_view buffer, std::size_t from) {
    const std::size_t direct = std::min(buffer.size(), from + 16);
    for (std::size_t i = from; i + 1 < direct; ++i) {
        if (buffer[i] == '\r' && buffer[i + 1] == '\n') return i;
    }
    return direct <= from + 1 ? buffer.find(kCrlf, from) : buffer.find(kCrlf, direct - 1);
}

}  // namespace

void ChunkWalker::reset(std::size_t bodyBegin) {
    std::vector<ByteSpan> chunks = std::move(chunks_);
    chunks.clear();
    const bool keepChunks = keepChunks_ || droppedChunks_;
    *this = ChunkWalker(bodyBegin);
    chunks_ = std::move(chunks);
    keepChunks_ = keepChunks;
}

ParseProgress ChunkWalker::fail(const char* reason) {
    malformation_ = reason;
    return progress_ = ParseProgress::Malformed;
}

// The loop works on copies of the position held in locals, written back once: it runs for
// every chunk of a large body, on every arrival.
ParseProgress ChunkWalker::walk(std::string_view buffer) {
    if (progress_ != ParseProgress::NeedMore) return progress_;
    if (inTrailers_) return readTrailers(buffer);
    const std::size_t size = buffer.size();
    std::size_t line = lineStart_;
    std::size_t searchFrom = searchFrom_;
    ByteSpan data = data_;
    bool awaitingData = awaitingData_;
    const auto keep = [&] {
        lineStart_ = line;
        searchFrom_ = searchFrom;
        data_ = data;
        awaitingData_ = awaitingData;
    };
    for (;;) {
        if (!awaitingData) {
            const std::size_t lineEnd = findCrlf(buffer, searchFrom);
            if (lineEnd == std::string_view::npos) {
                searchFrom = resumePoint(searchFrom, size);
                break;
            }
            const detail::ChunkSize chunk =
                detail::parseChunkSizeLine(buffer.substr(line, lineEnd - line));
            const std::size_t dataBegin = lineEnd + kCrlf.size();
            // Beyond 32 bits, or data and its CRLF beyond what a size_t can count: the chunk
            // could only be refused once it had arrived.
            if (chunk.status != detail::ChunkSizeStatus::Ok ||
                chunk.value > std::numeric_limits<std::uint32_t>::max() ||
                chunk.value > SIZE_MAX - dataBegin - kCrlf.size()) {
                return fail("invalid chunk size line");
            }
            line = searchFrom = dataBegin;
            if (chunk.value == 0) {
                keep();
                inTrailers_ = true;
                return readTrailers(buffer);
            }
            data = {dataBegin, static_cast<std::size_t>(chunk.value)};
            awaitingData = true;
        }
        const std::size_t dataEnd = data.offset + data.length;
        if (size < dataEnd || size - dataEnd < kCrlf.size()) break;
        if (buffer[dataEnd] != '\r' || buffer[dataEnd + 1] != '\n') {
            return fail("chunk data not followed by CRLF");
        }
        if (keepChunks_ || decodeInto_ != nullptr) found(data);
        awaitingData = false;
        line = searchFrom = dataEnd + kCrlf.size();
    }
    keep();
    return ParseProgress::NeedMore;
}

void ChunkWalker::found(ByteSpan data) {
    if (decodeInto_ != nullptr) {
        // Behind the walk: the bytes still to be read are never overwritten.
        std::memmove(decodeInto_->data() + decoded_, decodeInto_->data() + data.offset,
                     data.length);
        decoded_ += data.length;
        return;
    }
    chunks_.push_back(data);
    keptData_ += data.length;
    // Tiny chunks would make the list of boundaries larger than the body itself; a body sent
    // that way is walked a second time when it is decoded instead.
    if (chunks_.size() >= kChunksBeforeDensityCheck &&
        chunks_.size() * kSmallestAverageChunk > keptData_) {
        keepChunks_ = false;
        droppedChunks_ = true;
        chunks_ = std::vector<ByteSpan>();
    }
}

void decodeChunkedInPlace(std::string& message, std::size_t bodyBegin) {
    ChunkWalker walker(bodyBegin);
    walker.keepChunks_ = false;
    walker.decodeInto_ = &message;
    switch (walker.walk(message)) {
        case ParseProgress::Malformed:
            throw walker.malformation();
        case ParseProgress::NeedMore:
            throw MalformedResponse("incomplete chunked body");
        case ParseProgress::Done:
            break;
    }
    message.resize(walker.decoded_);
}

// The trailer fields are dropped, so what matters of them is that they are field lines and
// where they end: at the first empty line.
ParseProgress ChunkWalker::readTrailers(std::string_view buffer) {
    for (;;) {
        const std::size_t lineEnd = findCrlf(buffer, searchFrom_);
        if (lineEnd == std::string_view::npos) {
            searchFrom_ = resumePoint(searchFrom_, buffer.size());
            return ParseProgress::NeedMore;
        }
        if (lineEnd == lineStart_) {
            lineStart_ = lineEnd + kCrlf.size();
            return progress_ = ParseProgress::Done;
        }
        const std::string_view line = buffer.substr(lineStart_, lineEnd - lineStart_);
        std::size_t colon = 0;
        const char* fault = nullptr;
        if (!detail::isOptionalWhiteSpace(line.front())) {
            fault = detail::fieldLineFault(line, colon);
            trailerSeen_ = true;
        } else {
            // A continuation of the field before, which must be there.
            fault =
                trailerSeen_ ? detail::fieldValueFault(line) : "whitespace before the first field";
        }
        if (fault != nullptr) return fail(fault);
        lineStart_ = searchFrom_ = lineEnd + kCrlf.size();
    }
}

void decodeChunksInPlace(std::string& message, const std::vector<ByteSpan>& chunks) {
    // Data only ever moves towards the front (every size line and CRLF is dropped), so the
    // bytes still to be moved are never overwritten.
    std::size_t write = 0;
    for (const ByteSpan& chunk : chunks) {
        std::memmove(message.data() + write, message.data() + chunk.offset, chunk.length);
        write += chunk.length;
    }
    message.resize(write);
}

}  // namespace zephrin
