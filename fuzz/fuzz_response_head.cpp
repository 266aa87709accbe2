// The head parser, fed a head in arrivals of any size, agrees with a fresh parse of every
// prefix; it ends the head exactly at the first CRLF CRLF; every span it keeps lies inside the
// head; its framing follows the status and method; and Malformed is final.
#include <zephrin/response_head_parser.hpp>

#include <cstring>
#include <string_view>

#include "arrivals.hpp"

namespace {

bool inside(const zephrin::ByteSpan& span, std::size_t end) {
    return span.offset <= end && span.length <= end - span.offset;
}

void checkHead(const zephrin::ResponseHead& head, std::string_view buffer,
               zephrin::RequestMethod method) {
    check(head.length == buffer.find("\r\n\r\n") + 4);
    check(head.status >= 1 && head.status <= 999);
    check(inside(head.reason, head.length));
    for (const zephrin::HeaderSpan& field : head.fields) {
        check(inside(field.name, head.length) && inside(field.value, head.length));
        check(buffer[field.name.offset + field.name.length] == ':');
        check(field.value.offset > field.name.offset + field.name.length);
    }
    const bool bodiless = method == zephrin::RequestMethod::HEAD ||
                          (head.status >= 100 && head.status < 200) || head.status == 204 ||
                          head.status == 304;
    check(bodiless == (head.framing == zephrin::BodyFraming::None));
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
            // A head needs its blank line; without a complete one nothing can be Done.
            check(prefix.find("\r\n\r\n") == std::string_view::npos);
        }
        before = answer;
    });
    return 0;
}
