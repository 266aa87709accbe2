#include <zephrin/chunk_walker.hpp>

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

bool isTrailerField(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos && colon > 0;
}

}  // namespace

void ChunkWalker::reset(std::size_t bodyBegin) {
    std::vector<ByteSpan> chunks = std::move(chunks_);
    chunks.clear();
    *this = ChunkWalker(bodyBegin);
    chunks_ = std::move(chunks);
}

ParseProgress ChunkWalker::fail(const char* reason) {
    malformation_ = reason;
    return progress_ = ParseProgress::Malformed;
}

ParseProgress ChunkWalker::walk(std::string_view buffer) {
    while (progress_ == ParseProgress::NeedMore) {
        if (inTrailers_) return readTrailers(buffer);
        if (!awaitingData_ && readSizeLine(buffer) != ParseProgress::Done) return progress_;
        if (inTrailers_) continue;
        const std::size_t dataEnd = data_.offset + data_.length;
        if (buffer.size() < dataEnd || buffer.size() - dataEnd < kCrlf.size()) {
            return ParseProgress::NeedMore;
        }
        if (buffer.substr(dataEnd, kCrlf.size()) != kCrlf) {
            return fail("chunk data not followed by CRLF");
        }
        chunks_.push_back(data_);
        awaitingData_ = false;
        lineStart_ = searchFrom_ = dataEnd + kCrlf.size();
    }
    return progress_;
}

// Done here means a whole size line was read: either a chunk's data is awaited now, or the
// last chunk was seen and the trailers begin.
ParseProgress ChunkWalker::readSizeLine(std::string_view buffer) {
    const std::size_t lineEnd = buffer.find(kCrlf, searchFrom_);
    if (lineEnd == std::string_view::npos) {
        searchFrom_ = resumePoint(searchFrom_, buffer.size());
        return ParseProgress::NeedMore;
    }
    const detail::ChunkSize size =
        detail::parseChunkSizeLine(buffer.substr(lineStart_, lineEnd - lineStart_));
    const std::size_t dataBegin = lineEnd + kCrlf.size();
    // Beyond 32 bits, or data and its CRLF beyond any buffer: the chunk could only be refused
    // once it had arrived.
    if (size.status != detail::ChunkSizeStatus::Ok ||
        size.value > std::numeric_limits<std::uint32_t>::max() ||
        size.value > detail::maxBufferLength() - dataBegin - kCrlf.size()) {
        return fail("invalid chunk size line");
    }
    if (size.value == 0) {
        inTrailers_ = true;
        lineStart_ = searchFrom_ = dataBegin;
    } else {
        awaitingData_ = true;
        data_ = {dataBegin, static_cast<std::size_t>(size.value)};
    }
    return ParseProgress::Done;
}

// The trailer fields are dropped, so all that matters of them is where they end; a line that
// is no field means the chunk sizes have led the walk astray.
ParseProgress ChunkWalker::readTrailers(std::string_view buffer) {
    for (;;) {
        const std::size_t lineEnd = buffer.find(kCrlf, searchFrom_);
        if (lineEnd == std::string_view::npos) {
            searchFrom_ = resumePoint(searchFrom_, buffer.size());
            return ParseProgress::NeedMore;
        }
        if (lineEnd == lineStart_) {
            lineStart_ = lineEnd + kCrlf.size();
            return progress_ = ParseProgress::Done;
        }
        if (!isTrailerField(buffer.substr(lineStart_, lineEnd - lineStart_))) {
            return fail("invalid trailer field");
        }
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
