#include <zephrin/headers.hpp>

namespace zephrin {
namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isAsciiSpace(text[begin])) ++begin;
    while (end > begin && isAsciiSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string toLowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = lowerAscii(c);
    return lowered;
}

bool equalsIgnoreCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (lowerAscii(left[i]) != lowerAscii(right[i])) return false;
    }
    return true;
}

void HeaderFields::add(std::string name, std::string value) {
    fields_.push_back({std::move(name), std::move(value)});
}

bool HeaderFields::contains(std::string_view name) const {
    for (const HeaderField& field : fields_) {
        if (equalsIgnoreCase(field.name, name)) return true;
    }
    return false;
}

std::optional<std::string> HeaderFields::get(std::string_view name) const {
    std::optional<std::string> joined;
    for (const HeaderField& field : fields_) {
        if (!equalsIgnoreCase(field.name, name)) continue;
        if (!joined) {
            joined = field.value;
            if (equalsIgnoreCase(name, "set-cookie")) break;
        } else {
            joined->append(", ").append(field.value);
        }
    }
    return joined;
}

std::vector<std::string> HeaderFields::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const HeaderField& field : fields_) {
        if (equalsIgnoreCase(field.name, name)) found.push_back(field.value);
    }
    return found;
}

bool hasHeader(const HeaderMap& headers, std::string_view name) {
    return findHeader(headers, name).has_value();
}

std::optional<std::string> findHeader(const HeaderMap& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

bool headerValueIs(const HeaderMap& headers, std::string_view name, std::string_view expected) {
    const std::string wanted = toLowerAscii(expected);
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name) && toLowerAscii(trim(value)) == wanted) return true;
    }
    return false;
}

}  // namespace zephrin
