// The completeness check must never crash or overrun, resuming from a scan state must give the
// same answers as scanning each prefix afresh however the bytes are split into arrivals, and
// Malformed is final: once a prefix is malformed, every longer one is too.
#include <zephrin/codec.hpp>

#include <cstring>

#include "arrivals.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto method = static_cast<zephrin::RequestMethod>(data[0] % 7);
    const size_t step = 1 + data[1] % 64;
    const std::string_view buffer(reinterpret_cast<const char*>(data) + 2, size - 2);

    zephrin::ResponseScanState state;
    bool malformedBefore = false;
    forEachArrival(buffer, step, [&](std::string_view prefix) {
        const bool closed = prefix.size() == buffer.size() && (data[0] & 0x80) != 0;
        zephrin::ResponseFraming resumed;
        zephrin::ResponseFraming fresh;
        const auto resumedAnswer = zephrin::scanResponse(prefix, method, closed, resumed, state);
        const auto freshAnswer = zephrin::scanResponse(prefix, method, closed, fresh);
        check(resumedAnswer == freshAnswer);
        check(resumed.malformation.has_value() == fresh.malformation.has_value());
        check(!fresh.malformation ||
              std::strcmp(resumed.malformation->what(), fresh.malformation->what()) == 0);
        check(zephrin::isResponseComplete(prefix, method, closed, fresh) ==
              (freshAnswer == zephrin::ResponseCompleteness::Complete));
        if (malformedBefore) check(freshAnswer == zephrin::ResponseCompleteness::Malformed);
        malformedBefore = freshAnswer == zephrin::ResponseCompleteness::Malformed;
        check(malformedBefore == fresh.malformation.has_value());
        if (freshAnswer == zephrin::ResponseCompleteness::Complete) {
            check(fresh.messageLength == resumed.messageLength);
            check(fresh.closeAfter == resumed.closeAfter);
            check(fresh.messageLength <= prefix.size());
            check(fresh.messageLength > 0);
        }
    });
    return 0;
}
