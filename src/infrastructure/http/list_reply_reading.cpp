#include "infrastructure/http/list_reply_reading.hpp"

#include "infrastructure/http/json_string_scan.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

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

[[noreturn]] void failNotAnArray() {
    throw std::runtime_error("Velmora API returned an object where an array was expected");
}

// Hears nothing but the JSON library's first error.
class ParseErrorOnly final : public json::json_sax_t {
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        message = error.what();
        return false;
    }
    std::optional<std::string> message;
};

}  // namespace

// Reads the body once, front to back, with the JSON library's grammar. Every method returns
// false as soon as the body is not valid JSON, leaving the cursor where it stopped; the library
// then words the failure. Containers recurse, at most kMaxReplyNesting deep.
class ListReplyReader {
  public:
    /// Without `onElement` the body is only checked.
    ListReplyReader(std::string_view body, const std::function<void(const ListElement&)>* onElement)
        : at_(body.data()), end_(at_ + body.size()), onElement_(onElement) {}

    /// Whether the body is one valid JSON value with nothing but white space around it (and
    /// perhaps a NUL byte and anything after it).
    bool read() {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // the library skips it
        if (std::string_view(at_, static_cast<std::size_t>(end_ - at_))
                .starts_with(kByteOrderMark)) {
            at_ += kByteOrderMark.size();
        }
        skipWhitespace();
        isArray_ = at_ != end_ && *at_ == '[';
        if (!value(0)) {
            return false;
        }
        skipWhitespace();
        return at_ == end_ || *at_ == '\0';  // the library takes a NUL byte for the end
    }

    bool isArray() const { return isArray_; }
    std::exception_ptr refusal() const { return refusal_; }

  private:
    bool handingOver() const { return onElement_ != nullptr && !refusal_; }

    // `depth` containers are open around the value.
    bool value(std::size_t depth) {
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
            case '{':
                return depth < kMaxReplyNesting && container(depth + 1, *at_ == '{');
            default:
                return number();
        }
    }

    // An object when `keyed`, else an array, with `depth` containers open around its members.
    // The elements of the top-level array are handed over as they are read whole (so one that is
    // not valid JSON never is), and the members of one that is an object are noted for it.
    bool container(std::size_t depth, bool keyed) {
        const char closing = keyed ? '}' : ']';
        const bool topLevelArray = depth == 1 && !keyed;
        const bool elementMembers = depth == 2 && keyed && indexing_;
        if (elementMembers) {
            element_.members_.clear();
        }
        ++at_;
        skipWhitespace();
        if (at_ != end_ && *at_ == closing) {
            ++at_;
            return true;
        }
        do {
            const char* const keyStart = at_ + 1;
            if (keyed && !keyAndColon()) {
                return false;
            }
            const std::string_view key(keyStart,
                                       keyed ? static_cast<std::size_t>(keyEnd_ - keyStart) : 0);
            plainKeys_ = plainKeys_ && !(elementMembers && sawEscape_);
            const char* const start = at_;
            if (topLevelArray) {
                indexing_ = handingOver() && at_ != end_ && *at_ == '{';
                plainKeys_ = true;
            }
            if (!value(depth)) {
                return false;
            }
            const std::string_view text(start, static_cast<std::size_t>(at_ - start));
            if (elementMembers) {
                element_.members_.push_back({key, text});
            } else if (topLevelArray && handingOver()) {
                handOver(text);
            }
            if (!afterMember(closing)) {
                return false;
            }
        } while (!closed_);
        return true;
    }

    void handOver(std::string_view text) {
        element_.text_ = text;
        element_.plainObject_ = indexing_ && plainKeys_;
        try {
            (*onElement_)(element_);
        } catch (...) {
            // Invalid JSON further on is the failure to report first, so the reading goes on.
            refusal_ = std::current_exception();
        }
    }

    // After a member: white space, then the closing bracket (closed_) or a comma and white space.
    bool afterMember(char closing) {
        skipWhitespace();
        if (at_ == end_) {
            return false;
        }
        const char c = *at_++;
        closed_ = c == closing;
        if (!closed_ && c != ',') {
            return false;
        }
        skipWhitespace();
        return true;
    }

    bool keyAndColon() {
        if (at_ == end_ || *at_ != '"' || !string()) {
            return false;
        }
        keyEnd_ = at_ - 1;
        skipWhitespace();
        if (at_ == end_ || *at_ != ':') {
            return false;
        }
        ++at_;
        skipWhitespace();
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool number() {
        const char* const start = at_;
        if (*at_ == '-') {
            ++at_;
        }
        const char* const digits = at_;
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
        if (!fractional && integerDigits <= kLongestPlainInteger) {
            return true;
        }
        // The library reads longer integers and fractions as doubles and refuses one that
        // overflows; where a double falls out of range, it decides.
        double number = 0;
        if (std::from_chars(start, at_, number).ec == std::errc{}) {
            return true;
        }
        return !json::parse(std::string_view(start, static_cast<std::size_t>(at_ - start)), nullptr,
                            false)
                    .is_discarded();
    }

    void skipDigits() {
        while (at_ != end_ && isDigit(*at_)) {
            ++at_;
        }
    }

    bool someDigits() {
        const char* const from = at_;
        skipDigits();
        return at_ != from;
    }

    bool string() {
        ++at_;  // the opening quote
        sawEscape_ = false;
        while (true) {
            at_ = skipPlainAsciiInString(at_, end_);
            if (at_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                sawEscape_ = true;
                if (!escape()) {
                    return false;
                }
            } else if (!utf8Sequence()) {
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
            const int digit = hexValue(static_cast<unsigned char>(*at_++));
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
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(at_[i]); };
        const unsigned char lead = byte(0);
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
        if (end_ - at_ <= continuations || byte(1) < low || byte(1) > high) {
            return false;
        }
        for (int i = 2; i <= continuations; ++i) {
            if (byte(i) < 0x80 || byte(i) > 0xBF) {
                return false;
            }
        }
        at_ += continuations + 1;
        return true;
    }

    void skipWhitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    const char* at_;
    const char* const end_;
    const std::function<void(const ListElement&)>* const onElement_;
    ListElement element_;
    std::exception_ptr refusal_;
    const char* keyEnd_ = nullptr;  // the closing quote of the key just read
    bool isArray_ = false;
    bool closed_ = false;     // the last afterMember met the closing bracket
    bool sawEscape_ = false;  // the last string read held an escape
    bool indexing_ = false;   // the members of the element being read are noted
    bool plainKeys_ = true;   // no key of the element being read held one
};

namespace {

void readWith(std::string_view body, const std::function<void(const ListElement&)>* onElement) {
    if (body.empty()) {
        failNotAnArray();  // the empty body reads as null
    }
    ListReplyReader reader(body, onElement);
    if (!reader.read()) {
        raiseInvalidJson(body);
    }
    if (!reader.isArray()) {
        failNotAnArray();
    }
    if (reader.refusal()) {
        std::rethrow_exception(reader.refusal());
    }
}

}  // namespace

void readListReply(std::string_view body,
                   const std::function<void(const ListElement&)>& onElement) {
    readWith(body, &onElement);
}

void checkListReply(std::string_view body) {
    readWith(body, nullptr);
}

void raiseInvalidJson(std::string_view body) {
    if (scanStructure(body).deepest > kMaxReplyNesting) {
        throw std::runtime_error("Velmora returned invalid JSON: nesting deeper than " +
                                 std::to_string(kMaxReplyNesting) + " levels");
    }
    ParseErrorOnly library;
    json::sax_parse(body.begin(), body.end(), &library);
    if (!library.message) {
        throw std::logic_error("a reply the JSON library reads was taken for invalid JSON");
    }
    throw std::runtime_error("Velmora returned invalid JSON: " + *library.message);
}

JsonStructure scanStructure(std::string_view text) {
    JsonStructure structure;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            structure.deepest = std::max(structure.deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 1) {
            ++structure.topLevelCommas;
        }
    }
    return structure;
}

}  // namespace velmora::velm::infrastructure::http
