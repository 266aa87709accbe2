#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <zephrin/chunk_walker.hpp>
#include <zephrin/codec_types.hpp>
#include <zephrin/headers.hpp>
#include <zephrin/http_request.hpp>
#include <zephrin/http_response.hpp>
#include <zephrin/request_method.hpp>
#include <zephrin/response_head_parser.hpp>

// The HTTP/1.1 codec: pure functions over bytes, no I/O. A response goes through these phases
// in order: scanResponse (find one message at the front of the read buffer, reading its head
// and chunk boundaries once), parseResponse (build the response from what the scan found), then
// HttpResponse::body() for content decoding.

namespace zephrin {

/// The request line, "Host" (with the port unless it is the scheme's default), "Connection:
/// keep-alive" (unless the caller set "Connection"), the caller's headers, "Content-Length" for
/// a non-empty body (unless the caller set one), the blank line and the body.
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
    /// Malformed only: what is wrong.
    std::optional<MalformedResponse> malformation;
};

/// Reads one connection's read buffer as data arrives, so that each arrival costs time in
/// proportion to the new bytes only, and keeps what it found (the head's fields, the chunks'
/// boundaries) for parseResponse, which then reads no byte of framing again.
///
/// Contract for the engine: keep one ResponseScanState per connection alongside its read buffer.
/// Between calls the buffer may only grow at its end; the bytes already in it must not change.
/// Call reset() whenever bytes are removed from the front of the buffer (after cutting a
/// complete response) or the buffer is replaced. Results are identical to the stateless form.
/// A buffer shorter than the one last scanned resets the state automatically, but that cannot
/// detect a front cut followed by enough new data, so do call reset().
class ResponseScanState {
  public:
    /// Starts over; keeps the storage of the lists of fields and chunks.
    void reset();

    /// The whole message's length once a head with a Content-Length has been read, else 0.
    std::size_t declaredMessageLength() const {
        return phase_ == Phase::Sized ? messageLength_ : 0;
    }

  private:
    friend ResponseCompleteness scanResponse(std::string_view, RequestMethod, bool,
                                             ResponseFraming&);
    friend ResponseCompleteness scanResponse(std::string_view, RequestMethod, bool,
                                             ResponseFraming&, ResponseScanState&);
    friend HttpResponse parseResponse(std::string&&, const ResponseScanState&);
    friend HttpResponse parseResponse(std::string_view, RequestMethod);

    enum class Phase { SeekingHead, Chunked, Sized, UntilClose, Complete, Malformed };
    Phase phase_ = Phase::SeekingHead;
    ResponseHeadParser head_;
    ChunkWalker chunks_;
    std::optional<MalformedResponse> malformation_;
    std::size_t scanned_ = 0;        ///< buffer size at the last call
    std::size_t messageLength_ = 0;  ///< Sized or Complete: the message's total length
};

/// Whether `buffer` begins with a complete response to a request of `method`, may still become
/// one, or never can; on Complete `framing` tells its length and whether to close afterwards, on
/// Malformed what is wrong. `peerClosed` says the peer has closed the connection, which ends a
/// response that has neither length nor chunking. Malformed is final: see ResponseHeadParser and
/// ChunkWalker for what they refuse.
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

/// Builds the response whose bytes `message` holds, from what `scan` found in them: `scan`'s
/// last answer was Complete for a buffer whose first messageLength bytes are `message`. The body
/// is cut out of the message's storage (de-chunked in place). Throws std::logic_error when the
/// scan does not describe such a message.
HttpResponse parseResponse(std::string&& message, const ResponseScanState& scan);

/// Parses `text` as exactly one response to a request of `method`, ended by the peer closing
/// the connection. Throws MalformedResponse when it is malformed, incomplete or followed by
/// further bytes.
HttpResponse parseResponse(std::string_view text, RequestMethod method = RequestMethod::GET);
/// The same, reusing the message's storage for the body.
HttpResponse parseResponse(std::string&& message, RequestMethod method = RequestMethod::GET);

/// Removes chunked transfer coding from a whole chunked body. Throws MalformedResponse when it
/// is malformed or incomplete. Trailer fields are dropped.
std::string decodeChunked(std::string_view body);

}  // namespace zephrin
