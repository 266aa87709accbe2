#include "infrastructure/http/json_fields.hpp"

namespace velmora::velm::infrastructure::http {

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
    if (member == value.end() || member->is_null()) {
        return {};
    }
    if (member->is_string()) {
        return member->get_ref<const std::string&>();
    }
    return member->dump();
}

std::optional<std::string> readOptionalText(const json& value, std::string_view key) {
    std::string text = readText(value, key);
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

bool readFlag(const json& value, std::string_view key) {
    requireObject(value);
    const auto member = value.find(key);
    if (member == value.end()) {
        return false;
    }
    return member->get<bool>();
}

std::vector<std::string> readTextList(const json& value, std::string_view key) {
    requireObject(value);
    std::vector<std::string> texts;
    const auto member = value.find(key);
    if (member == value.end() || !member->is_array()) {
        return texts;
    }
    for (const auto& element : *member) {
        if (element.is_string()) {
            texts.push_back(element.get<std::string>());
        }
    }
    return texts;
}

std::string readJsonText(const json& value, std::string_view key, const json& fallback) {
    requireObject(value);
    const auto member = value.find(key);
    return member == value.end() ? fallback.dump() : member->dump();
}

}  // namespace velmora::velm::infrastructure::http
