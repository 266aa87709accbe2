// The head parser, fed a head in arrivals of any size, agrees with a fresh parse of every
// prefix; it ends the head at a CRLF CRLF, the first unless interim responses came before;
// every span it keeps lies inside the head, every name is a token and no value reads with a
// line break or NUL; its framing follows the status and method; and Malformed is final.
#include <zephrin/response_head_parser.hpp>

#include <cstring>
#include <string>
#include <string_view>

#include "arrivals.hpp"
#include "http_head.hpp"

namespace {

bool inside(const zephrin::ByteSpan& span, std::size_t end) {
    return span.offset <= end && span.length <= end - span.offset;
}

void checkHead(const zephrin::ResponseHead& head, std::string_view buffer,
               zephrin::RequestMethod method) {
    // The head read is the first one that is not an interim response: it ends at a blank line,
    // the first one or one after it.
    check(head.length >= buffer.find("\r\n\r\n") + 4);
    check(buffer.substr(head.length - 4, 4) == "\r\n\r\n");
    check(head.status >= 1 && head.status <= 999);
    check(head.status < 100 || head.status > 199 || head.status == 101);
    check(head.minorVersion == '0' || head.minorVersion == '1');
    check(inside(head.reason, head.length));
    for (const zephrin::HeaderSpan& field : head.fields) {
        check(inside(field.name, head.length) && inside(field.value, head.length));
        check(buffer[field.name.offset + field.name.length] == ':');
        check(field.value.offset > field.name.offset + field.name.length);
        check(field.name.length > 0);
        for (const char c : field.name.in(buffer)) check(c > ' ' && c != ':' && c < 0x7f);
        // However the value was folded, what it reads as holds no line break and no NUL.
        const std::string value = zephrin::fieldValueOf(field, buffer);
        check(value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        check(field.folded || value == field.value.in(buffer));
    }
    const bool bodiless = method == zephrin::RequestMethod::HEAD ||
                          (head.status >= 100 && head.status < 200) || head.status == 204 ||
                          head.status == 304;
    check(bodiless == (head.framing == zephrin::BodyFraming::None));
}

/// Whether the buffer's first status line is an interim response's.
bool interimFirst(std::string_view buffer) {
    std::string_view line = buffer.substr(0, buffer.find('\n'));
    zephrin::detail::StatusLine status = zephrin::detail::parseStatusLine(line);
    if (status.code == 0 && line.ends_with('\r')) {
        status = zephrin::detail::parseStatusLine(line.substr(0, line.size() - 1));
    }
    return status.code >= 100 && status.code <= 199 && status.code != 101;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto method = static_cast<zephrin::RequestMethod>(data[0] % 7);
    const size_t step = 1 + data[1] % 64;
    const std::string_view buffer(reinterpret_cast<const char*>(data) + 2, size - 2);

    zephrin::ResponseHeadParser resumed;
    zephrin::ParseProgress before = zephrin::ParseProgress::NeedMore;
    forEachArrival(buffer, step, [&](std::string_view prefix) {
        zephrin::ResponseHeadParser fresh;
        const zephrin::ParseProgress answer = fresh.parse(prefix, method);
        check(resumed.parse(prefix, method) == answer);
        if (before != zephrin::ParseProgress::NeedMore) check(answer == before);
        if (answer == zephrin::ParseProgress::Malformed) {
            check(std::strcmp(fresh.malformation().what(), resumed.malformation().what()) == 0);
            check(fresh.malformation().what()[0] != '\0');
        } else if (answer == zephrin::ParseProgress::Done) {
            checkHead(fresh.head(), prefix, method);
            check(fresh.head().length == resumed.head().length);
            check(fresh.head().fields.size() == resumed.head().fields.size());
            check(fresh.head().framing == resumed.head().framing);
            check(fresh.head().contentLength == resumed.head().contentLength);
            check(fresh.head().closeAfter == resumed.head().closeAfter);
        } else {
            // A head needs its blank line; one that has it was an interim response's.
            if (prefix.find("\r\n\r\n") != std::string_view::npos) {
                check(interimFirst(prefix));
            }
        }
        before = answer;
    });
    return 0;
}
