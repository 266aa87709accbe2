#include "infrastructure/http/json_syntax.hpp"

#include "infrastructure/http/json_string_scan.hpp"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

namespace velmora::velm::infrastructure::http {

namespace {

constexpr std::size_t kLongestPlainInteger = 18;  // digits that always fit a 64-bit integer

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

int hexValue(unsigned char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the text once, front to back. Every method returns false as soon as the text is not
// plainly valid, leaving the cursor wherever it stopped.
class Checker {
  public:
    Checker(std::string_view text, std::size_t maxNesting, const ElementsChecked& onElementsChecked,
            std::size_t reportEvery)
        : begin_(reinterpret_cast<const unsigned char*>(text.data())),
          at_(begin_),
          end_(at_ + text.size()),
          maxNesting_(maxNesting),
          onElementsChecked_(onElementsChecked),
          reportEvery_(reportEvery) {}

    JsonSyntax run() {
        JsonSyntax syntax;
        skipWhitespace();
        syntax.isArray = at_ != end_ && *at_ == '[';
        syntax.plainlyValid = document();
        return syntax;
    }

  private:
    enum Container : char { Array, Object };

    bool document() {
        if (!valueStart()) {
            return false;
        }
        while (!open_.empty()) {
            skipWhitespace();
            if (at_ == end_) {
                return false;
            }
            const unsigned char c = *at_++;
            if (c == (open_.back() == Array ? ']' : '}')) {
                open_.pop_back();
                continue;
            }
            if (c != ',') {
                return false;
            }
            if (open_.size() == 1 && onElementsChecked_) {
                reportProgress();
            }
            if (!nextMember()) {
                return false;
            }
        }
        skipWhitespace();
        return at_ == end_;
    }

    void reportProgress() {
        const auto comma = static_cast<std::size_t>(at_ - 1 - begin_);
        if (comma - reported_ >= reportEvery_) {
            onElementsChecked_(comma);
            reported_ = comma;
        }
    }

    // After a comma: the next element, or the next key, its colon and its value.
    bool nextMember() {
        skipWhitespace();
        if (open_.back() == Object && !keyAndColon()) {
            return false;
        }
        return valueStart();
    }

    bool keyAndColon() {
        if (at_ == end_ || *at_ != '"' || !string()) {
            return false;
        }
        skipWhitespace();
        if (at_ == end_ || *at_ != ':') {
            return false;
        }
        ++at_;
        skipWhitespace();
        return true;
    }

    // A scalar whole, or the opening of a container together with its first member.
    bool valueStart() {
        while (true) {
            if (at_ == end_) {
                return false;
            }
            switch (*at_) {
                case '"':
                    return string();
                case 't':
                    return literal("true");
                case 'f':
                    return literal("false");
                case 'n':
                    return literal("null");
                case '[':
                case '{': {
                    if (open_.size() == maxNesting_) {
                        return false;
                    }
                    const Container kind = *at_ == '[' ? Array : Object;
                    ++at_;
                    skipWhitespace();
                    if (at_ != end_ && *at_ == (kind == Array ? ']' : '}')) {
                        ++at_;
                        return true;
                    }
                    open_.push_back(kind);
                    if (kind == Object && !keyAndColon()) {
                        return false;
                    }
                    continue;
                }
                default:
                    return number();
            }
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(reinterpret_cast<const char*>(at_), word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool number() {
        const unsigned char* const start = at_;
        if (*at_ == '-') {
            ++at_;
        }
        const unsigned char* const digits = at_;
        if (at_ == end_ || !isDigit(*at_)) {
            return false;
        }
        if (*at_++ != '0') {
            skipDigits();
        }
        const auto integerDigits = static_cast<std::size_t>(at_ - digits);
        bool fractional = false;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            fractional = true;
            if (!someDigits()) {
                return false;
            }
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            fractional = true;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) {
                ++at_;
            }
            if (!someDigits()) {
                return false;
            }
        }
        if (!fractional) {
            return integerDigits <= kLongestPlainInteger;
        }
        // The library refuses a number that overflows a double; anything a double cannot hold
        // as a finite, normal value is left to it.
        double value = 0;
        const auto [end, error] = std::from_chars(reinterpret_cast<const char*>(start),
                                                  reinterpret_cast<const char*>(at_), value);
        return error == std::errc{} && end == reinterpret_cast<const char*>(at_) &&
               std::isfinite(value);
    }

    void skipDigits() {
        while (at_ != end_ && isDigit(*at_)) {
            ++at_;
        }
    }

    bool someDigits() {
        const unsigned char* const from = at_;
        skipDigits();
        return at_ != from;
    }

    bool string() {
        ++at_;  // the opening quote
        while (true) {
            at_ = reinterpret_cast<const unsigned char*>(skipPlainAsciiInString(
                reinterpret_cast<const char*>(at_), reinterpret_cast<const char*>(end_)));
            if (at_ == end_) {
                return false;
            }
            const unsigned char c = *at_;
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (!(c == '\\' ? escape() : utf8Sequence())) {
                return false;
            }
        }
    }

    bool escape() {
        ++at_;
        if (at_ == end_) {
            return false;
        }
        switch (*at_++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        const int unit = codeUnit();
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') {
                return false;
            }
            at_ += 2;
            const int low = codeUnit();
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        return unit >= 0;
    }

    // Four hex digits; -1 when they are not.
    int codeUnit() {
        if (end_ - at_ < 4) {
            return -1;
        }
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*at_++);
            if (digit < 0) {
                return -1;
            }
            unit = unit * 16 + digit;
        }
        return unit;
    }

    // One well-formed UTF-8 sequence of two to four bytes: no overlong forms, no surrogates,
    // nothing beyond U+10FFFF.
    bool utf8Sequence() {
        const unsigned char lead = *at_++;
        int continuations = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end_ - at_ < continuations || *at_ < low || *at_ > high) {
            return false;
        }
        ++at_;
        for (int i = 1; i < continuations; ++i) {
            if (*at_ < 0x80 || *at_ > 0xBF) {
                return false;
            }
            ++at_;
        }
        return true;
    }

    void skipWhitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    const unsigned char* const begin_;
    const unsigned char* at_;
    const unsigned char* const end_;
    const std::size_t maxNesting_;
    const ElementsChecked& onElementsChecked_;
    const std::size_t reportEvery_;
    std::size_t reported_ = 0;
    std::vector<Container> open_;
};

}  // namespace

JsonSyntax checkJsonSyntax(std::string_view text, std::size_t maxNesting,
                           const ElementsChecked& onElementsChecked, std::size_t reportEvery) {
    return Checker(text, maxNesting, onElementsChecked, reportEvery).run();
}

}  // namespace velmora::velm::infrastructure::http
