#include <zephrin/headers.hpp>
#include <zephrin/response_head_parser.hpp>

#include <algorithm>

#include "http_head.hpp"

namespace zephrin {
namespace {

constexpr std::size_t kTypicalFieldCount = 16;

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

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool containsIgnoreCase(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }) != text.end();
}

ByteSpan spanOf(std::string_view part, std::string_view buffer) {
    return {static_cast<std::size_t>(part.data() - buffer.data()), part.size()};
}

bool bodiless(RequestMethod method, std::int32_t status) {
    return method == RequestMethod::HEAD || (status >= 100 && status <= 199) || status == 204 ||
           status == 304;
}

}  // namespace

void ResponseHeadParser::reset() {
    std::vector<HeaderSpan> fields = std::move(head_.fields);
    fields.clear();
    *this = ResponseHeadParser{};
    head_.fields = std::move(fields);
}

ParseProgress ResponseHeadParser::fail(const char* reason) {
    malformation_ = reason;
    return progress_ = ParseProgress::Malformed;
}

ParseProgress ResponseHeadParser::parse(std::string_view buffer, RequestMethod method) {
    if (progress_ != ParseProgress::NeedMore) return progress_;
    for (;;) {
        const std::size_t lineEnd = buffer.find('\n', searchFrom_);
        if (lineEnd == std::string_view::npos) {
            searchFrom_ = buffer.size();
            if (!statusRead_ && statusLineRuledOut(buffer)) return fail("invalid status line");
            return ParseProgress::NeedMore;
        }
        const std::string_view line = buffer.substr(lineStart_, lineEnd - lineStart_);
        lineStart_ = searchFrom_ = lineEnd + 1;
        const bool endsWithCr = !line.empty() && line.back() == '\r';
        if (!statusRead_) {
            if (!readStatusLine(buffer, line)) return fail("invalid status line");
            previousLineEndedWithCr_ = endsWithCr;
            continue;
        }
        // CR LF CR LF always falls on a line boundary: a line ending in CR, then a line of a
        // lone CR.
        if (previousLineEndedWithCr_ && line == "\r") return finish(buffer, lineEnd + 1, method);
        if (statusNeedsHeadEnd_) return fail("invalid status line");
        previousLineEndedWithCr_ = endsWithCr;
        if (!fieldsEnded_) readField(buffer, endsWithCr ? line.substr(0, line.size() - 1) : line);
    }
}

bool ResponseHeadParser::readStatusLine(std::string_view buffer, std::string_view line) {
    statusRead_ = true;
    detail::StatusLine status = detail::parseStatusLine(line);
    // When the head ends right after the status line, its final CR belongs to the blank line.
    if (status.code == 0 && line.size() >= 2 && line.back() == '\r') {
        status = detail::parseStatusLine(line.substr(0, line.size() - 1));
        statusNeedsHeadEnd_ = status.code != 0;
    }
    if (status.code == 0) return false;
    head_.status = status.code;
    head_.reason = spanOf(status.reason, buffer);
    return true;
}

void ResponseHeadParser::readField(std::string_view buffer, std::string_view line) {
    if (line.empty()) {
        fieldsEnded_ = true;
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim(line.substr(colon + 1));
    const ByteSpan valueSpan = spanOf(value, buffer);
    // One allocation for a typical head rather than one per doubling.
    if (head_.fields.capacity() == 0) head_.fields.reserve(kTypicalFieldCount);
    head_.fields.push_back({spanOf(name, buffer), valueSpan});

    // A repeated name counts with its last value, as it does in the header map. A framing
    // field repeated with another value is a conflict: the message could be cut one way and
    // read another.
    const std::string_view trimmedName = trim(name);
    if (equalsIgnoreCase(trimmedName, "connection")) {
        head_.closeAfter = equalsIgnoreCase(value, "close");
    } else if (equalsIgnoreCase(trimmedName, "transfer-encoding")) {
        if (hasTransferEncoding_ && !equalsIgnoreCase(transferEncoding_.in(buffer), value)) {
            conflictingFraming_ = true;
        }
        hasTransferEncoding_ = true;
        transferEncoding_ = valueSpan;
        chunked_ = containsIgnoreCase(value, "chunked");
    } else if (equalsIgnoreCase(trimmedName, "content-length")) {
        if (hasContentLength_ && contentLength_.in(buffer) != value) conflictingFraming_ = true;
        hasContentLength_ = true;
        contentLength_ = valueSpan;
    }
}

ParseProgress ResponseHeadParser::finish(std::string_view buffer, std::size_t headEnd,
                                         RequestMethod method) {
    head_.length = headEnd;
    if (conflictingFraming_) return fail("conflicting framing headers");
    if (bodiless(method, head_.status)) {
        head_.framing = BodyFraming::None;
    } else if (chunked_) {
        // Chunked framing wins over a Content-Length beside it, as HTTP/1.1 has it.
        head_.framing = BodyFraming::Chunked;
    } else if (hasContentLength_) {
        const std::optional<std::uint64_t> length =
            detail::parseDecimalSize(contentLength_.in(buffer));
        // A length no buffer can hold never completes; better to say so before waiting.
        if (!length || *length > detail::maxBufferLength() - headEnd) {
            return fail("invalid Content-Length");
        }
        head_.framing = BodyFraming::ContentLength;
        head_.contentLength = *length;
    } else {
        head_.framing = BodyFraming::UntilClose;
    }
    return progress_ = ParseProgress::Done;
}

}  // namespace zephrin
