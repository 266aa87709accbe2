#pragma once

#include <gtest/gtest.h>
#include <zephrin/codec_types.hpp>

namespace zephrin {

/// Expects `call` to throw MalformedResponse with exactly `reason`.
template <typename Call>
void expectMalformed(Call&& call, const char* reason) {
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << reason;
    } catch (const MalformedResponse& error) {
        EXPECT_STREQ(error.what(), reason);
    }
}

}  // namespace zephrin
