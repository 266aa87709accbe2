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

ByteSpan spanOf(std::string_view part, std::string_view buffer) {
    return {static_cast<std::size_t>(part.data() - buffer.data()), part.size()};
}

bool bodiless(RequestMethod method, std::int32_t status) {
    return method == RequestMethod::HEAD || (status >= 100 && status <= 199) || status == 204 ||
           status == 304;
}

/// An interim response comes before the final one to the same request; 101 ends the exchange
/// (this client never asks to switch protocols, so it is an answer like any other).
bool interim(std::int32_t status) {
    return status >= 100 && status <= 199 && status != 101;
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

std::string fieldValueOf(const HeaderSpan& field, std::string_view text) {
    const std::string_view value = field.value.in(text);
    if (!field.folded) return std::string(value);
    // Each line break, with the white space around it, becomes one space.
    std::string unfolded;
    unfolded.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        if (!isLineBreak(value[i])) {
            unfolded += value[i++];
            continue;
        }
        while (!unfolded.empty() && detail::isOptionalWhiteSpace(unfolded.back())) {
            unfolded.pop_back();
        }
        while (i < value.size() &&
               (isLineBreak(value[i]) || detail::isOptionalWhiteSpace(value[i]))) {
            ++i;
        }
        unfolded += ' ';
    }
    return std::string(trim(unfolded));
}

void ResponseHeadParser::startAt(std::size_t offset) {
    std::vector<HeaderSpan> fields = std::move(head_.fields);
    fields.clear();
    *this = ResponseHeadParser{};
    head_.fields = std::move(fields);
    headStart_ = lineStart_ = searchFrom_ = offset;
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
            if (!statusRead_ && statusLineRuledOut(buffer.substr(headStart_))) {
                return fail("invalid status line");
            }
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
        if (previousLineEndedWithCr_ && line == "\r") {
            if (!interim(head_.status)) return finish(buffer, lineEnd + 1, method);
            startAt(lineEnd + 1);
            continue;
        }
        if (statusNeedsHeadEnd_) return fail("invalid status line");
        previousLineEndedWithCr_ = endsWithCr;
        if (fieldsEnded_) continue;
        const char* fault = readField(buffer, endsWithCr ? line.substr(0, line.size() - 1) : line);
        if (fault != nullptr) return fail(fault);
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
    head_.minorVersion = status.minorVersion;
    head_.reason = spanOf(status.reason, buffer);
    return true;
}

const char* ResponseHeadParser::readField(std::string_view buffer, std::string_view line) {
    if (line.empty()) {
        fieldsEnded_ = true;
        return nullptr;
    }
    if (detail::isOptionalWhiteSpace(line.front())) {
        // Obsolete line folding: the line goes on with the field before. Right after the status
        // line there is none, and what such a line is meant to be cannot be told.
        if (head_.fields.empty()) return "whitespace before the first field";
        if (const char* fault = detail::fieldValueFault(line)) return fault;
        const std::string_view more = trim(line);
        if (!more.empty()) {
            HeaderSpan& field = head_.fields.back();
            field.value.length = spanOf(more, buffer).offset + more.size() - field.value.offset;
            field.folded = true;
        }
        return nullptr;
    }
    std::size_t colon = 0;
    if (const char* fault = detail::fieldLineFault(line, colon)) return fault;
    // One allocation for a typical head rather than one per doubling.
    if (head_.fields.capacity() == 0) head_.fields.reserve(kTypicalFieldCount);
    head_.fields.push_back(
        {spanOf(line.substr(0, colon), buffer), spanOf(trim(line.substr(colon + 1)), buffer)});
    return nullptr;
}

ParseProgress ResponseHeadParser::finish(std::string_view buffer, std::size_t headEnd,
                                         RequestMethod method) {
    head_.length = headEnd;
    if (const char* fault = readFraming(buffer, method)) return fail(fault);
    return progress_ = ParseProgress::Done;
}

// The framing fields are read once the head is whole: Transfer-Encoding is one list over all
// its fields, and a folded value is only known at its end.
const char* ResponseHeadParser::readFraming(std::string_view buffer, RequestMethod method) {
    bool hasTransferEncoding = false;
    bool transferEncodingValid = true;
    std::size_t codings = 0;
    std::size_t chunkedCodings = 0;
    bool chunkedLast = false;
    bool hasContentLength = false;
    bool contentLengthValid = true;
    bool conflictingLengths = false;
    std::string_view length;
    std::string unfolded;
    std::string unfoldedLength;  // where `length` points when its field was folded
    for (const HeaderSpan& field : head_.fields) {
        const std::string_view name = field.name.in(buffer);
        // "Connection", "Transfer-Encoding" and "Content-Length": most fields are none of them.
        if (name.size() != 10 && name.size() != 17 && name.size() != 14) continue;
        std::string_view value = field.value.in(buffer);
        if (field.folded) value = unfolded = fieldValueOf(field, buffer);
        if (detail::tokenIs(name, "connection")) {
            head_.closeAfter = equalsIgnoreCase(value, "close");
        } else if (detail::tokenIs(name, "transfer-encoding")) {
            hasTransferEncoding = true;
            transferEncodingValid &= detail::forEachTransferCoding(value, [&](std::string_view c) {
                ++codings;
                chunkedLast = equalsIgnoreCase(c, "chunked");
                chunkedCodings += chunkedLast ? 1 : 0;
            });
        } else if (detail::tokenIs(name, "content-length")) {
            const auto read = detail::readContentLength(value);
            if (!read) {
                contentLengthValid = false;
            } else if (read->differing || (hasContentLength && read->text != length)) {
                // Differing lengths could frame the message one way and read it another.
                conflictingLengths = true;
            } else if (!hasContentLength) {
                length = read->text;
                if (field.folded) length = unfoldedLength = read->text;
            }
            hasContentLength = true;
        }
    }
    if (conflictingLengths) return "conflicting framing headers";
    if (bodiless(method, head_.status)) {
        head_.framing = BodyFraming::None;
    } else if (hasTransferEncoding) {
        // Chunked applied twice would leave the body still chunked after one decoding.
        if (!transferEncodingValid || codings == 0 || chunkedCodings > 1) {
            return "invalid Transfer-Encoding";
        }
        // Whatever a Content-Length beside it says: the coding decides.
        head_.framing = chunkedLast ? BodyFraming::Chunked : BodyFraming::UntilClose;
    } else if (hasContentLength) {
        const std::optional<std::uint64_t> value =
            contentLengthValid ? detail::digitsValue(length) : std::nullopt;
        // A length no buffer can hold never completes; better to say so before waiting.
        if (!value || *value > detail::maxBufferLength() - head_.length) {
            return "invalid Content-Length";
        }
        head_.framing = BodyFraming::ContentLength;
        head_.contentLength = *value;
    } else {
        head_.framing = BodyFraming::UntilClose;
    }
    return nullptr;
}

}  // namespace zephrin
