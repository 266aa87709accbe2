#include "infrastructure/http/reply_decoding.hpp"

#include "infrastructure/http/json_syntax.hpp"
#include "infrastructure/http/quick_list_reading.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

namespace {

const std::string* stringMember(const json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string()) {
        return nullptr;
    }
    return &member->get_ref<const std::string&>();
}

struct Structure {
    std::size_t deepest = 0;
    std::size_t topLevelCommas = 0;
};

// Brackets and commas outside strings; a cheap scan that keeps hostile replies away from the
// recursive parts of the JSON library.
Structure scanStructure(std::string_view text) {
    Structure structure;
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

std::size_t nestingDepth(std::string_view text) {
    return scanStructure(text).deepest;
}

// Events of the reply body's top-level array. Each element is built into a tree of its own, as
// the library's own tree builder would build it (a repeated key keeps its last value), handed
// over and dropped, so memory holds one element at a time however long the list is.
class ListElementReader final : public json::json_sax_t {
  public:
    /// The first `handedOverBefore` elements were handed over by an earlier reading and are not
    /// again; an `earlierRejection` from it stands for the element it rejected, so no element is.
    explicit ListElementReader(const std::function<void(const json&)>& onElement,
                               std::size_t handedOverBefore = 0,
                               std::exception_ptr earlierRejection = nullptr)
        : onElement_(onElement),
          handedOverBefore_(handedOverBefore),
          elementFailure_(std::move(earlierRejection)) {}

    bool null() override { return value(nullptr); }
    bool boolean(bool flag) override { return value(flag); }
    bool number_integer(number_integer_t number) override { return value(number); }
    bool number_unsigned(number_unsigned_t number) override { return value(number); }
    bool number_float(number_float_t number, const string_t&) override { return value(number); }
    bool string(string_t& text) override { return value(std::move(text)); }
    bool binary(binary_t& bytes) override { return value(std::move(bytes)); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override {
        if (depth_ == 0) {
            topLevelIsArray_ = true;
            ++depth_;
            return true;
        }
        return open(json::array());
    }
    bool key(string_t& name) override {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        parseFailure_ = error.what();
        return false;
    }

    bool nestingTooDeep() const { return nestingTooDeep_; }
    const std::optional<std::string>& parseFailure() const { return parseFailure_; }
    bool topLevelIsArray() const { return topLevelIsArray_; }
    std::exception_ptr elementFailure() const { return elementFailure_; }

  private:
    // Below the top-level array, values go into the element being built; elsewhere (another
    // top-level value, or once an element failed) only the nesting is followed.
    bool building() const { return topLevelIsArray_ && depth_ >= 1 && !elementFailure_; }

    template <typename Value>
    bool value(Value&& scalar) {
        if (building()) {
            place(json(std::forward<Value>(scalar)));
            if (depth_ == 1) {
                handOver();
            }
        }
        return true;
    }

    bool open(json container) {
        if (++depth_ > kMaxReplyNesting) {
            nestingTooDeep_ = true;
            return false;
        }
        if (building()) {
            open_.push_back(place(std::move(container)));
        }
        return true;
    }

    bool close() {
        --depth_;
        if (building() && !open_.empty()) {
            open_.pop_back();
            if (depth_ == 1) {
                handOver();
            }
        }
        return true;
    }

    json* place(json&& item) {
        if (open_.empty()) {
            element_ = std::move(item);
            return &element_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(item));
            return &parent.back();
        }
        json& member = parent[key_];
        member = std::move(item);
        return &member;
    }

    void handOver() {
        if (handedOverBefore_ > 0) {
            --handedOverBefore_;
        } else {
            try {
                onElement_(element_);
            } catch (...) {
                elementFailure_ = std::current_exception();
            }
        }
        element_ = nullptr;
    }

    const std::function<void(const json&)>& onElement_;
    std::size_t handedOverBefore_;
    std::size_t depth_ = 0;
    json element_;
    std::vector<json*> open_;
    std::string key_;
    bool topLevelIsArray_ = false;
    bool nestingTooDeep_ = false;
    std::optional<std::string> parseFailure_;
    std::exception_ptr elementFailure_;
};

// The JSON library keeps the white space it skips before a token until that token is read, so
// a body padded with a great deal of it would be held twice. The padding around the value is
// left out of the parse, which reads the same value; a body that fails is parsed again whole,
// so that its message gives positions in the body as received.
std::string_view withoutOuterWhitespace(std::string_view text) {
    constexpr std::string_view kWhitespace = " \t\n\r";
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// What reading the whole body reports, read again without keeping anything.
std::string parseFailureOfWhole(const std::string& body) {
    const std::function<void(const json&)> ignore = [](const json&) {};
    ListElementReader reader(ignore);
    json::sax_parse(body, &reader);
    return reader.parseFailure().value_or("");
}

[[noreturn]] void failNestingTooDeep() {
    throw std::runtime_error("Velmora returned invalid JSON: nesting deeper than " +
                             std::to_string(kMaxReplyNesting) + " levels");
}

[[noreturn]] void failNotAnArray() {
    throw std::runtime_error("Velmora API returned an object where an array was expected");
}

}  // namespace

std::string failedReplyMessage(int httpStatus, const std::string& body) {
    const json value = json::parse(body, nullptr, false);
    if (value.is_object()) {
        for (const char* key : {"message", "error", "detail"}) {
            if (const std::string* text = stringMember(value, key)) {
                return *text;
            }
        }
        const auto errors = value.find("errors");
        if (errors != value.end() && errors->is_array() && !errors->empty() &&
            errors->front().is_string()) {
            return errors->front().get<std::string>();
        }
    }
    return "Velmora API returned HTTP " + std::to_string(httpStatus);
}

json parseJsonBody(const application::port::HttpTransportResponse& response) {
    if (response.body.empty()) {
        return nullptr;
    }
    if (nestingDepth(response.body) > kMaxReplyNesting) {
        failNestingTooDeep();
    }
    json value = json::parse(withoutOuterWhitespace(response.body), nullptr, false);
    if (!value.is_discarded()) {
        return value;
    }
    try {
        return json::parse(response.body);
    } catch (const json::parse_error& error) {
        throw std::runtime_error(std::string("Velmora returned invalid JSON: ") + error.what());
    }
}

void requireArrayReply(const json& value) {
    if (!value.is_array()) {
        failNotAnArray();
    }
}

void checkListReply(const std::string& body) {
    const JsonSyntax syntax = checkJsonSyntax(body, kMaxReplyNesting);
    if (syntax.plainlyValid && syntax.isArray) {
        return;
    }
    // The library's own reading decides the rest, and words the failure.
    forEachListElement(body, [](const json&) {});
}

std::size_t estimatedListLength(const std::string& body) {
    constexpr std::size_t kSample = 64 * 1024;
    const std::string_view sample = std::string_view(body).substr(0, kSample);
    const std::size_t commas = scanStructure(sample).topLevelCommas;
    if (commas == 0) {
        return 0;
    }
    // A tenth more than the sample's rate, so that a list of even elements is reserved once;
    // never more than a small record per eight bytes of body, however short the first ones are.
    const double rate = static_cast<double>(commas) / static_cast<double>(sample.size());
    const auto estimate = static_cast<std::size_t>(rate * 1.1 * static_cast<double>(body.size()));
    return std::min(estimate + 1, body.size() / 8 + 1);
}

void forEachListElement(const std::string& body,
                        const std::function<void(const json&)>& onElement) {
    if (body.empty()) {
        failNotAnArray();
    }
    // The usual reply takes the quick road; anything the syntax check does not plainly pass
    // takes the library's, which decides and words every failure, and hands over only the
    // elements the quick road had not.
    const QuickReading quick = readPlainly(body, onElement, kMaxReplyNesting);
    if (quick.whole) {
        return;
    }
    ListElementReader reader(onElement, quick.handedOver, quick.rejection);
    json::sax_parse(withoutOuterWhitespace(body), &reader);
    if (reader.nestingTooDeep()) {
        failNestingTooDeep();
    }
    if (reader.parseFailure()) {
        // The reader stopped at the first error, but deep nesting anywhere in the body is the
        // failure a whole-body check reports first.
        if (nestingDepth(body) > kMaxReplyNesting) {
            failNestingTooDeep();
        }
        throw std::runtime_error("Velmora returned invalid JSON: " + parseFailureOfWhole(body));
    }
    if (!reader.topLevelIsArray()) {
        failNotAnArray();
    }
    if (reader.elementFailure()) {
        std::rethrow_exception(reader.elementFailure());
    }
}

}  // namespace velmora::velm::infrastructure::http
