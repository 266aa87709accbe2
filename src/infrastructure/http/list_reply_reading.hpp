#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::velm::infrastructure::http {

/// Replies nested deeper than this are refused: copying or printing such values recurses once
/// per level and could exhaust the stack.
inline constexpr std::size_t kMaxReplyNesting = 512;

/// One element of a list reply, as the reading found it: its text and, for an object whose keys
/// hold no escape, where the text of each member's value lies. Valid only during the call it is
/// handed to.
class ListElement {
  public:
    struct Member {
        std::string_view key;
        std::string_view value;
    };

    std::string_view text() const { return text_; }

    /// An object whose members can be looked up here; any other element is read as tree().
    bool isPlainObject() const { return plainObject_; }

    /// The member named `key` (its last value when the key repeats, as the library keeps), or
    /// null. Only for a plain object.
    const Member* find(std::string_view key) const {
        for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
            if (member->key == key) {
                return &*member;
            }
        }
        return nullptr;
    }

    /// The element as the JSON library reads it alone.
    nlohmann::json tree() const { return nlohmann::json::parse(text_); }

  private:
    friend class ListReplyReader;
    std::string_view text_;
    bool plainObject_ = false;
    std::vector<Member> members_;
};

/// Reads a list reply in one pass over its bytes, handing each element of the top-level array
/// to `onElement` in order; no element follows one that `onElement` refused by raising. Fails
/// as parsing the whole body first would: nesting deeper than kMaxReplyNesting anywhere, then
/// invalid JSON anywhere (with the JSON library's message), then a reply that is not an array
/// (the empty body among them), then the first refused element.
void readListReply(std::string_view body, const std::function<void(const ListElement&)>& onElement);

/// Fails as readListReply does, reading no element: for a reply that is printed as received.
void checkListReply(std::string_view body);

/// Raises the failure that parsing `body` reports, which must fail: nesting too deep, else the
/// JSON library's own message.
[[noreturn]] void raiseInvalidJson(std::string_view body);

/// Brackets and commas outside strings, counted whether or not `text` is valid JSON: a cheap
/// scan that keeps hostile replies away from the recursive parts of the JSON library.
struct JsonStructure {
    std::size_t deepest = 0;
    std::size_t topLevelCommas = 0;
};
JsonStructure scanStructure(std::string_view text);

}  // namespace velmora::velm::infrastructure::http
