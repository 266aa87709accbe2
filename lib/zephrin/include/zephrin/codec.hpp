#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <zephrin/headers.hpp>
#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>
#include <zephrin/request_method.hpp>

// The HTTP/1.1 codec: pure functions over bytes, no I/O. A response goes through these phases
// in order: isResponseComplete (cut one message from the read buffer), parseResponse (head and
// headers, with decodeChunked for chunked bodies), then HttpResponse::body() for content decoding.

namespace zephrin {

/// The request line, "Host", "Connection: keep-alive" (unless the caller set "Connection"), the
/// caller's headers, "Content-Length" for a non-empty body (unless the caller set one), the
/// blank line and the body.
std::string serializeRequest(const HttpRequest& request);

/// What the front of a read buffer holds.
enum class ResponseCompleteness {
    Incomplete,  ///< a response may still complete as more bytes arrive
    Complete,    ///< a whole response; ResponseFraming tells its length
    Malformed,   ///< no number of further bytes can make a response of it
};

/// How the first complete response of a read buffer is framed.
struct ResponseFraming {
    std::size_t messageLength = 0;  ///< bytes of the buffer that form the first response
    bool closeAfter = false;        ///< the connection must be closed after this response
    /// Malformed only: what is wrong ("invalid status line", "invalid chunk size line", ...).
    const char* malformation = "";
};

/// Remembers how far isResponseComplete has looked into one connection's read buffer, so that
/// each arrival of data costs time in proportion to the new bytes only.
///
/// Contract for the engine: keep one ResponseScanState per connection alongside its read buffer.
/// Between calls the buffer may only grow at its end; the bytes already in it must not change.
/// Call reset() whenever bytes are removed from the front of the buffer (after cutting a
/// complete response) or the buffer is replaced. Results are identical to the stateless form.
/// A buffer shorter than the one last scanned resets the state automatically, but that cannot
/// detect a front cut followed by enough new data, so do call reset().
class ResponseScanState {
  public:
    void reset() { *this = ResponseScanState{}; }

    /// The whole message's length once a head with a Content-Length has been read, else 0.
    std::size_t declaredMessageLength() const {
        return phase_ == Phase::Sized ? messageLength_ : 0;
    }

  private:
    friend ResponseCompleteness scanResponse(std::string_view, RequestMethod, bool,
                                             ResponseFraming&, ResponseScanState&);

    enum class Phase { SeekingHead, Chunked, Sized, UntilClose, Complete, Malformed };
    Phase phase_ = Phase::SeekingHead;
    bool statusLineChecked_ = false;  ///< the status line is known to be good
    std::size_t lineSearchFrom_ = 0;  ///< where the search for the status line's end resumes
    const char* malformation_ = "";
    std::size_t scanned_ = 0;        ///< buffer size at the last call
    std::size_t searchFrom_ = 0;     ///< where the next terminator search resumes
    std::size_t headEnd_ = 0;        ///< first byte after the head's blank line
    std::size_t chunkLine_ = 0;      ///< start of the chunk-size line being waited for
    std::size_t chunkDataEnd_ = 0;   ///< end of the chunk data being waited for, 0 when none
    std::size_t trailerFrom_ = 0;    ///< start of the trailer section after the last chunk
    std::size_t messageLength_ = 0;  ///< Sized or Complete: the message's total length
    bool closeAfter_ = false;
};

/// Whether `buffer` begins with a complete response to a request of `method`, may still become
/// one, or never can; on Complete `framing` tells its length and whether to close afterwards, on
/// Malformed what is wrong. `peerClosed` says the peer has closed the connection, which ends a
/// response that has neither length nor chunking. Malformed is final: a status line that
/// parseResponse would not read (found as soon as its first bytes rule it out), a Content-Length
/// without digits or beyond what a buffer can hold, Content-Length or Transfer-Encoding repeated
/// with different values, a chunk-size line that is not hexadecimal or exceeds 32 bits, or chunk
/// data not followed by CRLF.
ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing);

/// The same answer, resuming from `state` (see ResponseScanState for the contract).
ResponseCompleteness scanResponse(std::string_view buffer, RequestMethod method, bool peerClosed,
                                  ResponseFraming& framing, ResponseScanState& state);

/// Whether scanResponse answers Complete.
bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing);
bool isResponseComplete(std::string_view buffer, RequestMethod method, bool peerClosed,
                        ResponseFraming& framing, ResponseScanState& state);

/// Parses exactly one response's bytes. Malformed input yields status 0 ("Empty response",
/// "Invalid response format", or an empty message for a bad status line); a bad chunk size
/// throws std::invalid_argument or std::out_of_range from decodeChunked.
HttpResponse parseResponse(std::string_view text);
/// The same, reusing the message's storage for the body.
HttpResponse parseResponse(std::string&& message);

/// Removes chunked transfer coding. Stops quietly at truncated data; throws
/// std::invalid_argument for a chunk size that is not hexadecimal (or is negative) and
/// std::out_of_range for one beyond 32 bits. Trailer fields are dropped.
std::string decodeChunked(std::string_view body);

}  // namespace zephrin
