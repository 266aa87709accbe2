#include <zephrin/codec.hpp>

#include <algorithm>
#include <limits>

#include "http_head.hpp"

// Deciding where the first response in a connection's read buffer ends. The check runs again on
// every arrival of data; ResponseScanState keeps the position reached so that a long chunked
// body or a slowly arriving head is scanned once in total rather than once per arrival.

namespace zephrin {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr std::string_view kBlankLine = "\r\n\r\n";

// Where a search for `needle` may resume after it failed on a buffer of `size` bytes: a match
// could straddle the old end by at most needle.size() - 1 bytes.
std::size_t resumePoint(std::size_t from, std::size_t size, std::string_view needle) {
    const std::size_t overlap = needle.size() - 1;
    return size > from + overlap ? size - overlap : from;
}

struct HeadFacts {
    std::int32_t status = 0;
    bool connectionClose = false;
    bool chunked = false;
    std::optional<std::string> contentLength;
    std::optional<std::string> transferEncoding;
    bool conflictingFraming = false;
};

/// Records a framing header's value; a second one that differs is a conflict.
void noteFramingValue(std::optional<std::string>& seen, std::string value, bool& conflict) {
    if (seen && *seen != value) conflict = true;
    seen = std::move(value);
}

HeadFacts readHead(std::string_view head) {
    HeadFacts facts;
    facts.status = detail::parseStatusLine(detail::firstLine(head)).code;
    // A repeated name counts with its last value, as it would in a header map. A framing header
    // repeated with another value is a conflict: the parser, which looks names up as received,
    // could read the message differently from how it was cut.
    detail::forEachHeaderLine(head, [&facts](std::string_view rawName, std::string_view value) {
        const std::string name = toLowerAscii(trim(rawName));
        if (name == "connection") {
            facts.connectionClose = toLowerAscii(value) == "close";
        } else if (name == "transfer-encoding") {
            noteFramingValue(facts.transferEncoding, toLowerAscii(value), facts.conflictingFraming);
            facts.chunked = facts.transferEncoding->find("chunked") != std::string::npos;
        } else if (name == "content-length") {
            noteFramingValue(facts.contentLength, std::string(value), facts.conflictingFraming);
        }
    });
    return facts;
}

bool isStatusLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

/// Whether the first bytes of a status line whose end has not arrived yet rule it out: it must
/// begin "HTTP/1.0" or "HTTP/1.1" followed by white space.
bool statusLineRuledOut(std::string_view partialLine) {
    constexpr std::string_view prefix = "HTTP/1.";
    const std::size_t compared = std::min(partialLine.size(), prefix.size());
    if (partialLine.substr(0, compared) != prefix.substr(0, compared)) return true;
    if (partialLine.size() > 7 && partialLine[7] != '0' && partialLine[7] != '1') return true;
    return partialLine.size() > 8 && !isStatusLineSpace(partialLine[8]);
}

/// The status line as the response parser will read it is the head's first line, which lacks
/// the final CR when the head ends right after it; the check below never depends on which.
bool statusLineReadable(std::string_view lineWithoutLf) {
    if (detail::parseStatusLine(lineWithoutLf).code != 0) return true;
    return lineWithoutLf.size() >= 2 && lineWithoutLf.back() == '\r' &&
           detail::parseStatusLine(lineWithoutLf.substr(0, lineWithoutLf.size() - 1)).code != 0;
}

}  // namespace

bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing) {
    return scanResponse(buffer, method, peerClosed, framing) == ResponseCompleteness::Complete;
}

bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing, ResponseScanState& state) {
    return scanResponse(buffer, method, peerClosed, framing, state) ==
           ResponseCompleteness::Complete;
}

ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing) {
    ResponseScanState state;
    return scanResponse(buffer, method, peerClosed, framing, state);
}

ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing, ResponseScanState& state) {
    using Phase = ResponseScanState::Phase;
    constexpr auto Incomplete = ResponseCompleteness::Incomplete;
    if (buffer.size() < state.scanned_) state.reset();
    state.scanned_ = buffer.size();
    framing = ResponseFraming{};
    const auto malformed = [&state, &framing](const char* what) {
        state.phase_ = Phase::Malformed;
        state.malformation_ = what;
        framing.malformation = what;
        return ResponseCompleteness::Malformed;
    };

    if (state.phase_ == Phase::SeekingHead && !state.statusLineChecked_) {
        const std::size_t lineEnd = buffer.find('\n', state.lineSearchFrom_);
        if (lineEnd == std::string_view::npos) {
            state.lineSearchFrom_ = buffer.size();
            return statusLineRuledOut(buffer) ? malformed("invalid status line") : Incomplete;
        }
        if (!statusLineReadable(buffer.substr(0, lineEnd))) return malformed("invalid status line");
        state.statusLineChecked_ = true;
    }

    if (state.phase_ == Phase::SeekingHead) {
        if (buffer.size() <= 3) return Incomplete;
        const std::size_t blank = buffer.find(kBlankLine, state.searchFrom_);
        if (blank == std::string_view::npos) {
            state.searchFrom_ = resumePoint(state.searchFrom_, buffer.size(), kBlankLine);
            return Incomplete;
        }
        state.headEnd_ = blank + kBlankLine.size();
        const HeadFacts head = readHead(buffer.substr(0, blank));
        if (head.status == 0) return malformed("invalid status line");
        if (head.conflictingFraming) return malformed("conflicting framing headers");
        state.closeAfter_ = head.connectionClose;
        const bool bodiless = method == RequestMethod::HEAD ||
                              (head.status >= 100 && head.status <= 199) || head.status == 204 ||
                              head.status == 304;
        if (bodiless) {
            state.phase_ = Phase::Complete;
            state.messageLength_ = state.headEnd_;
        } else if (head.chunked) {
            state.phase_ = Phase::Chunked;
            state.chunkLine_ = state.headEnd_;
            state.searchFrom_ = state.headEnd_;
        } else if (head.contentLength) {
            const std::optional<std::uint64_t> length =
                detail::parseDecimalSize(*head.contentLength);
            // A length that cannot be read, or cannot be added to the head, never completes.
            if (!length || *length > SIZE_MAX - state.headEnd_) {
                return malformed("invalid Content-Length");
            } else {
                state.phase_ = Phase::Sized;
                state.messageLength_ = state.headEnd_ + static_cast<std::size_t>(*length);
            }
        } else {
            state.phase_ = Phase::UntilClose;
        }
    }
    framing.closeAfter = state.closeAfter_;

    constexpr auto Complete = ResponseCompleteness::Complete;
    switch (state.phase_) {
        case Phase::SeekingHead:
            return Incomplete;
        case Phase::Malformed:
            framing.malformation = state.malformation_;
            return ResponseCompleteness::Malformed;
        case Phase::Complete:
            framing.messageLength = state.messageLength_;
            return Complete;
        case Phase::Sized:
            if (buffer.size() < state.messageLength_) return Incomplete;
            framing.messageLength = state.messageLength_;
            return Complete;
        case Phase::UntilClose:
            if (!peerClosed) return Incomplete;
            framing.messageLength = buffer.size();
            framing.closeAfter = true;
            return Complete;
        case Phase::Chunked:
            break;
    }

    // Chunked body. chunkLine_ is the start of the next chunk-size line; searchFrom_ is where the
    // search for that line's CRLF resumes; trailerFrom_ is set once the last chunk was seen.
    const std::size_t size = buffer.size();
    for (;;) {
        if (state.trailerFrom_ != 0) {
            const std::size_t afterLine = state.trailerFrom_;  // just past the last-chunk line
            if (size - afterLine >= 2 && buffer.substr(afterLine, 2) == kCrlf) {
                state.messageLength_ = afterLine + 2;
            } else {
                const std::size_t end = buffer.find(kBlankLine, state.searchFrom_);
                if (end == std::string_view::npos) {
                    state.searchFrom_ = resumePoint(state.searchFrom_, size, kBlankLine);
                    return Incomplete;
                }
                state.messageLength_ = end + kBlankLine.size();
            }
            state.phase_ = Phase::Complete;
            framing.messageLength = state.messageLength_;
            return Complete;
        }

        std::size_t dataEnd = state.chunkDataEnd_;
        if (dataEnd == 0) {
            const std::size_t line = state.chunkLine_;
            if (size - line < 2) return Incomplete;
            const std::size_t lineEnd = buffer.find(kCrlf, state.searchFrom_);
            if (lineEnd == std::string_view::npos) {
                state.searchFrom_ = resumePoint(state.searchFrom_, size, kCrlf);
                return Incomplete;
            }
            const detail::ChunkSize chunk =
                detail::parseChunkSizeLine(buffer.substr(line, lineEnd - line));
            // The chunk decoder reads sizes of 32 bits at most; a larger one could only be
            // refused after it had arrived.
            if (chunk.status != detail::ChunkSizeStatus::Ok ||
                chunk.value > std::numeric_limits<std::uint32_t>::max()) {
                return malformed("invalid chunk size line");
            }
            const std::size_t dataBegin = lineEnd + kCrlf.size();
            if (chunk.value == 0) {
                state.trailerFrom_ = dataBegin;
                state.searchFrom_ = dataBegin;
                continue;
            }
            // Data plus its CRLF must fit in size_t, or the chunk can never arrive.
            if (chunk.value > SIZE_MAX - dataBegin - 2) {
                return malformed("invalid chunk size line");
            }
            dataEnd = dataBegin + static_cast<std::size_t>(chunk.value);
            state.chunkDataEnd_ = dataEnd;
        }
        if (size < dataEnd || size - dataEnd < 2) return Incomplete;
        if (buffer.substr(dataEnd, 2) != kCrlf) return malformed("chunk data not followed by CRLF");
        state.chunkDataEnd_ = 0;
        state.chunkLine_ = dataEnd + 2;
        state.searchFrom_ = state.chunkLine_;
    }
}

}  // namespace zephrin
