#include "infrastructure/http/plain_json_reader.hpp"

#include "infrastructure/http/json_string_scan.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::velm::infrastructure::http {

namespace {

using nlohmann::json;

// Reads a text the syntax check has passed, so it neither checks nor fails: every branch below
// assumes the grammar holds. Containers recurse, which the check's nesting limit bounds.
//
// Each element is read into the previous one's tree: the elements of a list reply mostly share
// their members and kinds, so the tree's nodes and strings are reused and reading an element
// costs no allocation. What results is the tree the library would build for that element alone.
class PlainReader {
  public:
    explicit PlainReader(std::string_view text)
        : begin_(text.data()), at_(begin_), end_(at_ + text.size()) {}

    bool forEachElement(const std::function<void(const json&)>& onElement,
                        const CheckedExtent& checkedPast) {
        skipWhitespace();
        ++at_;  // [
        json element;
        while (true) {
            if (!mayRead(checkedPast)) {
                return false;
            }
            skipWhitespace();
            if (*at_ == ']') {
                return true;  // only an empty array has a bracket here
            }
            if (*at_ == '{') {
                readObject(element, &elementOrder_);
            } else {
                readInto(element);
            }
            onElement(element);
            skipWhitespace();
            if (*at_++ == ']') {
                return true;
            }
        }
    }

  private:
    void readInto(json& slot) {
        switch (*at_) {
            case '{':
                readObject(slot);
                return;
            case '[':
                readArray(slot);
                return;
            case '"':
                if (!slot.is_string()) {
                    slot = json::string_t();
                }
                readString(slot.get_ref<json::string_t&>());
                return;
            case 't':
                at_ += 4;
                slot = true;
                return;
            case 'f':
                at_ += 5;
                slot = false;
                return;
            case 'n':
                at_ += 4;
                slot = nullptr;
                return;
            default:
                readNumber(slot);
                return;
        }
    }

    using Member = json::object_t::iterator;

    struct OrderedMember {
        Member member;
        bool plainKey;  // neither a quote nor a backslash, so written as its bytes
    };

    // `order`, when given, holds the members of the object `slot` held before, in the order
    // they were read: the list's elements mostly name their members in one order, so the member
    // a key names is found there with one comparison instead of a search of the tree.
    void readObject(json& slot, std::vector<OrderedMember>* order = nullptr) {
        if (!slot.is_object()) {
            slot = json::object();
            if (order != nullptr) {
                order->clear();
            }
        }
        json::object_t& members = slot.get_ref<json::object_t&>();
        const std::size_t firstRead = read_.size();
        std::size_t index = 0;
        ++at_;
        skipWhitespace();
        if (*at_ != '}') {
            while (true) {
                Member member;
                if (!takeExpectedKey(order, index, member)) {
                    member = findOrAdd(members, readKey(), order, index);
                }
                ++index;
                skipWhitespace();
                ++at_;  // :
                skipWhitespace();
                // A repeated key keeps its last value, in the place of its first.
                if (std::find(read_.begin() + firstRead, read_.end(), &member->second) ==
                    read_.end()) {
                    read_.push_back(&member->second);
                }
                readInto(member->second);
                skipWhitespace();
                if (*at_ == '}') {
                    break;
                }
                ++at_;  // ,
                skipWhitespace();
            }
        }
        ++at_;  // }
        // Members the previous element had and this one lacks go.
        if (read_.size() - firstRead != members.size()) {
            std::erase_if(members, [&](const auto& member) {
                return std::find(read_.begin() + firstRead, read_.end(), &member.second) ==
                       read_.end();
            });
            if (order != nullptr) {
                order->clear();  // it may name members just erased
            }
        }
        read_.resize(firstRead);
    }

    // Takes the key at the cursor when it is the one the previous element had at `index`,
    // comparing the text in place: a key with neither a quote nor a backslash is written as its
    // bytes and a closing quote, and bytes that match those can be no other key.
    bool takeExpectedKey(const std::vector<OrderedMember>* order, std::size_t index,
                         Member& member) {
        if (order == nullptr || index >= order->size() || !(*order)[index].plainKey) {
            return false;
        }
        const std::string& key = (*order)[index].member->first;
        const char* const text = at_ + 1;
        if (static_cast<std::size_t>(end_ - text) <= key.size() || text[key.size()] != '"' ||
            !sameBytes(text, key.data(), key.size())) {
            return false;
        }
        at_ = text + key.size() + 1;
        member = (*order)[index].member;
        return true;
    }

    static Member findOrAdd(json::object_t& members, std::string_view key,
                            std::vector<OrderedMember>* order, std::size_t index) {
        Member member = members.find(key);
        if (member == members.end()) {
            member = members.emplace(std::string(key), json()).first;
        }
        // Keys are looked for one place after another, so `index` is at most one past the end.
        if (order != nullptr) {
            const OrderedMember ordered{member,
                                        key.find_first_of("\"\\") == std::string_view::npos};
            if (index < order->size()) {
                (*order)[index] = ordered;
            } else {
                order->push_back(ordered);
            }
        }
        return member;
    }

    // Keys are short: comparing them here costs less than a call to memcmp.
    static bool sameBytes(const char* left, const char* right, std::size_t size) {
        for (; size >= 8; size -= 8, left += 8, right += 8) {
            if (string_scan::load(left) != string_scan::load(right)) {
                return false;
            }
        }
        for (; size > 0; --size, ++left, ++right) {
            if (*left != *right) {
                return false;
            }
        }
        return true;
    }

    void readArray(json& slot) {
        if (!slot.is_array()) {
            slot = json::array();
        }
        json::array_t& elements = slot.get_ref<json::array_t&>();
        std::size_t count = 0;
        ++at_;
        skipWhitespace();
        if (*at_ != ']') {
            while (true) {
                if (count == elements.size()) {
                    elements.emplace_back();
                }
                readInto(elements[count++]);
                skipWhitespace();
                if (*at_ == ']') {
                    break;
                }
                ++at_;  // ,
                skipWhitespace();
            }
        }
        ++at_;  // ]
        elements.resize(count);
    }

    // A key without escapes is read in place; one with escapes is unescaped into `key_`.
    std::string_view readKey() {
        const char* const start = at_ + 1;
        const char* const stop = findQuoteOrBackslash(start, end_);
        if (*stop == '"') {
            at_ = stop + 1;
            return std::string_view(start, static_cast<std::size_t>(stop - start));
        }
        readString(key_);
        return key_;
    }

    // Whole runs of plain bytes are copied at once; escapes become UTF-8 as the library writes
    // them.
    void readString(std::string& text) {
        ++at_;  // "
        text.clear();
        while (true) {
            const char* const run = at_;
            at_ = findQuoteOrBackslash(at_, end_);
            text.append(run, at_);
            if (*at_++ == '"') {
                return;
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
    void readNumber(json& slot) {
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
            slot = number;
            return;
        }
        if (*start == '-') {
            std::int64_t number = 0;
            std::from_chars(start, at_, number);
            slot = number;
            return;
        }
        std::uint64_t number = 0;
        std::from_chars(start, at_, number);
        slot = number;
    }

    // Whether the element at the cursor lies in the part of the text the check has passed,
    // waiting for the check when the reading has caught up with it.
    bool mayRead(const CheckedExtent& checkedPast) {
        if (!checkedPast) {
            return true;
        }
        const auto offset = static_cast<std::size_t>(at_ - begin_);
        if (offset >= checked_) {
            checked_ = checkedPast(offset);
        }
        return offset < checked_;
    }

    // Outside strings a checked text holds no control byte but the white space.
    void skipWhitespace() {
        while (at_ != end_ && static_cast<unsigned char>(*at_) <= ' ') {
            ++at_;
        }
    }

    const char* const begin_;
    const char* at_;
    const char* const end_;
    std::size_t checked_ = 0;
    // The members read so far of each object being read, innermost last.
    std::vector<const json*> read_;
    std::vector<OrderedMember> elementOrder_;
    std::string key_;
};

}  // namespace

bool forEachPlainArrayElement(std::string_view text,
                              const std::function<void(const json&)>& onElement,
                              const CheckedExtent& checkedPast) {
    return PlainReader(text).forEachElement(onElement, checkedPast);
}

}  // namespace velmora::velm::infrastructure::http
