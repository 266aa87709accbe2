#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <zephrin/codec_types.hpp>
#include <zephrin/request_method.hpp>

namespace zephrin {

/// How a response's body is delimited, as its head and the request's method tell.
enum class BodyFraming {
    None,           ///< the message ends with its head (HEAD, 1xx, 204, 304)
    ContentLength,  ///< ResponseHead::contentLength bytes follow the head
    Chunked,        ///< chunked transfer coding
    UntilClose,     ///< everything until the peer closes the connection
};

/// One header line: the name as received (before the first ":"), the value trimmed.
struct HeaderSpan {
    ByteSpan name;
    ByteSpan value;
};

/// What a complete head says. Spans are offsets into the buffer the head was read from.
struct ResponseHead {
    std::size_t length = 0;  ///< bytes up to and including the blank line
    std::int32_t status = 0;
    ByteSpan reason;  ///< the reason phrase, trimmed
    /// Header lines in the order received, up to the first empty line; lines without ":" are
    /// left out.
    std::vector<HeaderSpan> fields;
    BodyFraming framing = BodyFraming::UntilClose;
    std::uint64_t contentLength = 0;  ///< ContentLength only
    bool closeAfter = false;          ///< "Connection: close" (the last Connection field counts)
};

/// Reads a response head as its bytes arrive, each byte once: lines are read as they complete
/// and the parser resumes where the last call stopped.
///
/// The head ends at the first CRLF CRLF. The status line is "HTTP/1.0" or "HTTP/1.1", white
/// space, three digits and an optional reason; it is refused as soon as its first bytes rule it
/// out. Header lines end at LF with an optional CR before it; an empty line ends the fields even
/// before the head ends. Framing: a body-less status or HEAD request ends the message at the
/// head; else "chunked" in Transfer-Encoding (which wins over a Content-Length beside it), else
/// Content-Length, else until close. Malformed: a bad status line, Content-Length or
/// Transfer-Encoding repeated with another value, a Content-Length without digits or beyond
/// what a buffer can hold.
class ResponseHeadParser {
  public:
    /// `buffer` begins with the response and has only grown at its end since the last call.
    ParseProgress parse(std::string_view buffer, RequestMethod method);

    /// Done only.
    const ResponseHead& head() const { return head_; }
    /// Malformed only.
    MalformedResponse malformation() const { return MalformedResponse(malformation_); }

    /// Starts over for another response; keeps the storage of the fields.
    void reset();

  private:
    ParseProgress fail(const char* reason);
    bool readStatusLine(std::string_view buffer, std::string_view line);
    void readField(std::string_view buffer, std::string_view line);
    ParseProgress finish(std::string_view buffer, std::size_t headEnd, RequestMethod method);

    ParseProgress progress_ = ParseProgress::NeedMore;
    const char* malformation_ = "";
    ResponseHead head_;
    std::size_t lineStart_ = 0;   ///< start of the first line not read yet
    std::size_t searchFrom_ = 0;  ///< where the search for that line's end resumes
    bool statusRead_ = false;
    /// The status line reads only without its final CR, which is right only if the head ends
    /// right after it.
    bool statusNeedsHeadEnd_ = false;
    bool previousLineEndedWithCr_ = false;
    bool fieldsEnded_ = false;
    bool conflictingFraming_ = false;
    bool hasContentLength_ = false;
    bool hasTransferEncoding_ = false;
    bool chunked_ = false;
    ByteSpan contentLength_;
    ByteSpan transferEncoding_;
};

}  // namespace zephrin
