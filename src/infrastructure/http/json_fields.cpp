#include "infrastructure/http/json_fields.hpp"

#include <charconv>

namespace velmora::velm::infrastructure::http {

namespace {

std::string textOf(const json& member) {
    if (member.is_null()) {
        return {};
    }
    if (member.is_string()) {
        return member.get_ref<const std::string&>();
    }
    return member.dump();
}

bool flagOf(const json& member) {
    return member.get<bool>();
}

std::vector<std::string> textListOf(const json& member) {
    std::vector<std::string> texts;
    if (!member.is_array()) {
        return texts;
    }
    for (const auto& element : member) {
        if (element.is_string()) {
            texts.push_back(element.get<std::string>());
        }
    }
    return texts;
}

}  // namespace

std::optional<json> detail::plainInteger(std::string_view text) {
    constexpr std::size_t kLongestPlainInteger = 18;  // digits that always fit a 64-bit integer
    const bool negative = text.starts_with('-');
    if (text.size() - negative > kLongestPlainInteger ||
        text.find_first_not_of("0123456789", negative) != std::string_view::npos) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    if (negative) {
        return json(number);
    }
    return json(static_cast<std::uint64_t>(number));
}

void requireObject(const json& value) {
    if (!value.is_object()) {
        static_cast<void>(value.value(std::string(), json()));
    }
}

std::string readText(const json& value, std::string_view key) {
    if (!value.is_object()) {
        return {};
    }
    const auto member = value.find(key);
    return member == value.end() ? std::string() : textOf(*member);
}

std::string readText(const ListElement& element, std::string_view key) {
    const ListElement::Member* const member = element.find(key);
    if (member == nullptr) {
        return {};
    }
    const std::string_view text = member->value;
    // The reading passed the element as JSON, so a string without a backslash is its bytes.
    if (text.front() == '"' && text.find('\\') == std::string_view::npos) {
        return std::string(text.substr(1, text.size() - 2));
    }
    return textOf(json::parse(text));
}

bool readFlag(const json& value, std::string_view key) {
    requireObject(value);
    const auto member = value.find(key);
    return member != value.end() && flagOf(*member);
}

bool readFlag(const ListElement& element, std::string_view key) {
    const ListElement::Member* const member = element.find(key);
    if (member == nullptr || member->value == "false") {
        return false;
    }
    return member->value == "true" || flagOf(json::parse(member->value));
}

std::vector<std::string> readTextList(const json& value, std::string_view key) {
    requireObject(value);
    const auto member = value.find(key);
    return member == value.end() ? std::vector<std::string>() : textListOf(*member);
}

std::vector<std::string> readTextList(const ListElement& element, std::string_view key) {
    const ListElement::Member* const member = element.find(key);
    return member == nullptr ? std::vector<std::string>() : textListOf(json::parse(member->value));
}

std::string readJsonText(const json& value, std::string_view key, const json& fallback) {
    requireObject(value);
    const auto member = value.find(key);
    return member == value.end() ? fallback.dump() : member->dump();
}

std::string readJsonText(const ListElement& element, std::string_view key, const json& fallback) {
    const ListElement::Member* const member = element.find(key);
    return member == nullptr ? fallback.dump() : json::parse(member->value).dump();
}

}  // namespace velmora::velm::infrastructure::http
