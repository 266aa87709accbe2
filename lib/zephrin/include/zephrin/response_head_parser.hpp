#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

/// One field line: the name as received (before the colon), the value without the white space
/// around it.
struct HeaderSpan {
    ByteSpan name;
    ByteSpan value;
    /// The value goes on over continuation lines (obsolete line folding): read it through
    /// fieldValueOf, which puts a space in place of each line break.
    bool folded = false;
};

/// What a complete head says. Spans are offsets into the buffer the head was read from.
struct ResponseHead {
    /// Offset of the first byte after the head's blank line: interim (1xx) responses read past
    /// lie before it.
    std::size_t length = 0;
    std::int32_t status = 0;
    char minorVersion = '1';  ///< the x of the status line's "HTTP/1.x"
    ByteSpan reason;          ///< the reason phrase, trimmed
    /// The field lines in the order received, up to the first empty line.
    std::vector<HeaderSpan> fields;
    BodyFraming framing = BodyFraming::UntilClose;
    std::uint64_t contentLength = 0;  ///< ContentLength only
    bool closeAfter = false;          ///< "Connection: close" (the last Connection field counts)
};

/// The value of `field`, read from the `text` its spans point into.
std::string fieldValueOf(const HeaderSpan& field, std::string_view text);

/// Reads a response head as its bytes arrive, each byte once: lines are read as they complete
/// and the parser resumes where the last call stopped.
///
/// The head ends at the first CRLF CRLF; an interim response (1xx other than 101) is read past,
/// and the head that follows it is the one read. The status line is "HTTP/1.0" or "HTTP/1.1",
/// white space, three digits and an optional reason; it is refused as soon as its first bytes
/// rule it out. Lines end at LF with an optional CR before it; an empty line ends the fields
/// even before the head ends. A field line is a token, a colon and a value holding no CR or NUL;
/// a line beginning with white space continues the field before it, and the value reads with a
/// space for each line break. Framing: a body-less status or HEAD request ends the message at
/// the head; else Transfer-Encoding (a list of codings over all its fields) is chunked when
/// chunked is its last coding and until close otherwise, whatever Content-Length says; else
/// Content-Length; else until close. Malformed: a bad status line or field line, white space
/// between the status line and the first field, Content-Length fields that differ, a
/// Content-Length that is no number or is beyond what a buffer can hold, a Transfer-Encoding
/// that is no list of codings or names chunked twice.
class ResponseHeadParser {
  public:
    /// `buffer` begins with the response and has only grown at its end since the last call.
    ParseProgress parse(std::string_view buffer, RequestMethod method);

    /// Done only.
    const ResponseHead& head() const { return head_; }
    /// Malformed only.
    MalformedResponse malformation() const { return MalformedResponse(malformation_); }

    /// Starts over for another response; keeps the storage of the fields.
    void reset() { startAt(0); }

  private:
    ParseProgress fail(const char* reason);
    /// Starts over for a head that begins at `offset` of the buffer.
    void startAt(std::size_t offset);
    bool readStatusLine(std::string_view buffer, std::string_view line);
    const char* readField(std::string_view buffer, std::string_view line);
    ParseProgress finish(std::string_view buffer, std::size_t headEnd, RequestMethod method);
    const char* readFraming(std::string_view buffer, RequestMethod method);

    ParseProgress progress_ = ParseProgress::NeedMore;
    const char* malformation_ = "";
    ResponseHead head_;
    std::size_t headStart_ = 0;   ///< where the head being read begins
    std::size_t lineStart_ = 0;   ///< start of the first line not read yet
    std::size_t searchFrom_ = 0;  ///< where the search for that line's end resumes
    bool statusRead_ = false;
    /// The status line reads only without its final CR, which is right only if the head ends
    /// right after it.
    bool statusNeedsHeadEnd_ = false;
    bool previousLineEndedWithCr_ = false;
    bool fieldsEnded_ = false;
};

}  // namespace zephrin
