#include "infrastructure/http/plain_json_reader.hpp"

#include "infrastructure/http/json_string_scan.hpp"

#include <charconv>
#include <cstdint>
#include <string>

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;

// Reads a text the syntax check has passed, so it neither checks nor fails: every branch below
// assumes the grammar holds. Containers recurse, which the check's nesting limit bounds.
class PlainReader {
  public:
    explicit PlainReader(std::string_view text) : at_(text.data()), end_(at_ + text.size()) {}

    void forEachElement(const std::function<void(const json&)>& onElement) {
        skipWhitespace();
        ++at_;  // [
        skipWhitespace();
        if (*at_ == ']') {
            return;
        }
        while (true) {
            const json element = value();
            onElement(element);
            skipWhitespace();
            if (*at_++ == ']') {
                return;
            }
            skipWhitespace();
        }
    }

  private:
    json value() {
        switch (*at_) {
            case '{':
                return object();
            case '[':
                return array();
            case '"':
                return json(string());
            case 't':
                at_ += 4;
                return json(true);
            case 'f':
                at_ += 5;
                return json(false);
            case 'n':
                at_ += 4;
                return json(nullptr);
            default:
                return number();
        }
    }

    json object() {
        json members = json::object();
        ++at_;
        skipWhitespace();
        if (*at_ == '}') {
            ++at_;
            return members;
        }
        while (true) {
            std::string key = string();
            skipWhitespace();
            ++at_;  // :
            skipWhitespace();
            members[std::move(key)] = value();
            skipWhitespace();
            if (*at_++ == '}') {
                return members;
            }
            skipWhitespace();
        }
    }

    json array() {
        json elements = json::array();
        ++at_;
        skipWhitespace();
        if (*at_ == ']') {
            ++at_;
            return elements;
        }
        while (true) {
            elements.push_back(value());
            skipWhitespace();
            if (*at_++ == ']') {
                return elements;
            }
            skipWhitespace();
        }
    }

    // Whole runs of plain bytes are copied at once; escapes become UTF-8 as the library writes
    // them.
    std::string string() {
        ++at_;  // "
        std::string text;
        while (true) {
            const char* const run = at_;
            at_ = findQuoteOrBackslash(at_, end_);
            text.append(run, at_);
            if (*at_++ == '"') {
                return text;
            }
            unescape(text);
        }
    }

    void unescape(std::string& text) {
        const char c = *at_++;
        switch (c) {
            case 'b':
                text += '\b';
                return;
            case 'f':
                text += '\f';
                return;
            case 'n':
                text += '\n';
                return;
            case 'r':
                text += '\r';
                return;
            case 't':
                text += '\t';
                return;
            case 'u':
                break;
            default:  // " \ /
                text += c;
                return;
        }
        std::uint32_t codePoint = codeUnit();
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            at_ += 2;  // \u of the low surrogate
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (codeUnit() - 0xDC00);
        }
        appendUtf8(text, codePoint);
    }

    std::uint32_t codeUnit() {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *at_++;
            const std::uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    static void appendUtf8(std::string& text, std::uint32_t codePoint) {
        if (codePoint < 0x80) {
            text += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            text += static_cast<char>(0xC0 | (codePoint >> 6));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            text += static_cast<char>(0xE0 | (codePoint >> 12));
            text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (codePoint >> 18));
            text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }

    // The library's kinds: a negative integer is signed, any other integer unsigned, anything
    // with a fraction or exponent a double. The check passed only integers that fit and doubles
    // that are finite.
    json number() {
        const char* const start = at_;
        bool fractional = false;
        while (at_ != end_) {
            const char c = *at_;
            if (c == '.' || c == 'e' || c == 'E') {
                fractional = true;
            } else if (!(c >= '0' && c <= '9') && c != '-' && c != '+') {
                break;
            }
            ++at_;
        }
        if (fractional) {
            double number = 0;
            std::from_chars(start, at_, number);
            return json(number);
        }
        if (*start == '-') {
            std::int64_t number = 0;
            std::from_chars(start, at_, number);
            return json(number);
        }
        std::uint64_t number = 0;
        std::from_chars(start, at_, number);
        return json(number);
    }

    void skipWhitespace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    const char* at_;
    const char* const end_;
};

}  // namespace

void forEachPlainArrayElement(std::string_view text,
                              const std::function<void(const json&)>& onElement) {
    PlainReader(text).forEachElement(onElement);
}

}  // namespace velmora::velm::infrastructure::http
