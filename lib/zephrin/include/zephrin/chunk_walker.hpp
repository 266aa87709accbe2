#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <zephrin/codec_types.hpp>

namespace zephrin {

/// Walks a chunked body as its bytes arrive, each byte once, and keeps where each chunk's data
/// lies, so that decoding needs no second reading of the size lines.
///
/// A chunk-size line is hexadecimal digits of at most 32 bits, then chunk extensions (each
/// ";" name ["=" token or quoted-string], white space allowed only around ";" and "="), ended
/// by CRLF; the data must be followed by CRLF. After the last chunk (size 0) come trailer field
/// lines, checked as the head's are and dropped, up to an empty line.
class ChunkWalker {
  public:
    /// The body starts at `bodyBegin` of the buffers given to walk().
    explicit ChunkWalker(std::size_t bodyBegin = 0)
        : lineStart_(bodyBegin), searchFrom_(bodyBegin) {}

    /// Resumes over `buffer`, which has only grown at its end since the last call.
    ParseProgress walk(std::string_view buffer);

    /// The data of every chunk read so far, in order; every chunk once Done, unless
    /// keptEveryChunk() says the list was given up.
    const std::vector<ByteSpan>& chunks() const { return chunks_; }
    /// False when the chunks are so small on average that their list was dropped rather than
    /// grow beyond a fraction of the body; the body must then be decoded by
    /// decodeChunkedInPlace.
    bool keptEveryChunk() const { return !droppedChunks_; }
    /// Done only: the first byte after the trailer section.
    std::size_t end() const { return lineStart_; }
    /// Malformed only.
    MalformedResponse malformation() const { return MalformedResponse(malformation_); }

    /// Starts over for a body at `bodyBegin`; keeps the storage of the chunk list.
    void reset(std::size_t bodyBegin);
    /// For a walk that only needs to know where the body ends: chunks() stays empty, also
    /// after reset().
    void forgetChunks() { keepChunks_ = false; }

  private:
    friend void decodeChunkedInPlace(std::string& message, std::size_t bodyBegin);
    /// The list is judged once it has this many chunks: a few small ones are fine.
    static constexpr std::size_t kChunksBeforeDensityCheck = 1024;
    /// Below this many bytes of data per chunk on average, the list is dropped.
    static constexpr std::size_t kSmallestAverageChunk = 64;

    ParseProgress fail(const char* reason);
    ParseProgress readTrailers(std::string_view buffer);
    void found(ByteSpan data);

    ParseProgress progress_ = ParseProgress::NeedMore;
    const char* malformation_ = "";
    std::vector<ByteSpan> chunks_;
    std::size_t lineStart_ = 0;   ///< start of the size or trailer line being waited for
    std::size_t searchFrom_ = 0;  ///< where the search for that line's CRLF resumes
    bool keepChunks_ = true;
    bool droppedChunks_ = false;
    std::size_t keptData_ = 0;  ///< bytes of data in chunks_
    std::string* decodeInto_ = nullptr;
    std::size_t decoded_ = 0;  ///< bytes moved to the front of *decodeInto_
    bool inTrailers_ = false;
    bool trailerSeen_ = false;  ///< a trailer field line has been read
    bool awaitingData_ = false;
    ByteSpan data_;  ///< the chunk whose data is being waited for
};

/// Moves the data of `chunks` (spans of `message`, in order) to the front of `message` and cuts
/// what follows: the decoded body in the message's own storage.
void decodeChunksInPlace(std::string& message, const std::vector<ByteSpan>& chunks);

/// Walks the chunked body that starts at `bodyBegin` of `message`, moving each chunk's data to
/// the front as it is found, and cuts what follows. Throws MalformedResponse when the body is
/// malformed or incomplete.
void decodeChunkedInPlace(std::string& message, std::size_t bodyBegin);

}  // namespace zephrin
