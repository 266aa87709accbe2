/*
 * Checks the email and handle rules of signup with two tables of inputs, each passed to its
 * validator and printed when the verdict differs.
 */
#include "application/signup_validation.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmora::velm::application {
namespace {

TEST(IsValidEmail, FollowsTheSignupPattern) {
    struct Case {
        std::string email;
        bool valid;
    };
    // "a@.b.c" passes because its last dot has text on both sides within the domain, while in
    // "a@.b" nothing stands between the "@" and the only dot.
    const Case cases[] = {
        {"a@b.c", true},    {"ada@example.com", true}, {"a.b@c.d.e", true},
        {"ä@ö.ü", true},    {"a@.b.c", true},          {"a@b..c", true},
        {"a@b", false},     {"@b.c", false},           {"a@b.", false},
        {"a@.b", false},    {"a@@b.c", false},         {"a@b@c.d", false},
        {"a b@c.d", false}, {"a@b.c\n", false},        {"a\t@b.c", false},
        {"", false},        {"a@b.c\v", false},        {"abc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidEmail(c.email), c.valid) << c.email;
    }
}

TEST(IsValidHandle, AllowsFourToFortyCharacters) {
    struct Case {
        std::string handle;
        bool valid;
    };
    // Both length limits are tested from each side: 4 and 40 characters pass, 3 and 41 fail. A
    // hyphen is accepted inside a handle but not at either end.
    const Case cases[] = {
        {"abcd", true},
        {"a.b_c-d", true},
        {std::string(40, 'x'), true},
        {std::string(41, 'x'), false},
        {"abc", false},
        {"-abcd", false},
        {"abcd-", false},
        {"ab..cd", true},
        {"ab cd", false},
        {"abcä", false},
        {"ABC9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidHandle(c.handle), c.valid) << c.handle;
    }
}

}  // namespace
}  // namespace velmora::velm::application
