#include "application/signup_validation.hpp"

#include <algorithm>

namespace velmora::velm::application {
namespace {

// The whitespace class of the e-mail pattern, as the C locale defines it for single bytes.
bool isPatternSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Written out rather than as a regular expression: std::regex recurses per character and can
// exhaust the stack on long input.
bool isValidEmail(std::string_view email) {
    if (std::any_of(email.begin(), email.end(), isPatternSpace)) {
        return false;
    }
    const std::size_t at = email.find('@');
    if (at == 0 || at == std::string_view::npos ||
        email.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const std::string_view domain = email.substr(at + 1);
    // A dot with at least one character on either side.
    return domain.size() >= 3 && domain.find('.', 1) < domain.size() - 1;
}

bool isValidHandle(std::string_view handle) {
    if (handle.size() < 4 || handle.size() > 40) {
        return false;
    }
    if (!isAsciiAlnum(handle.front()) || !isAsciiAlnum(handle.back())) {
        return false;
    }
    return std::all_of(handle.begin(), handle.end(),
                       [](char c) { return isAsciiAlnum(c) || c == '.' || c == '_' || c == '-'; });
}

}  // namespace velmora::velm::application
