#pragma once

// Readers for the members of a service reply: of a whole reply value, or of a list reply's
// element as read (a plain object, whose members are read from their text where that is plain
// and otherwise as the library reads them, so that both give the same values and errors). Text
// is read leniently (an identifier sent as a number still works); numbers and flags are strict
// and fail with the JSON library's own errors.
//
// A decoder reads a record's fields in the order the record declares them (a designated
// initialiser evaluates its members in that order), so that of several faulty members the first
// is the one reported.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "infrastructure/http/list_reply_reading.hpp"

namespace velmora::velm::infrastructure::http {

using nlohmann::json;

namespace detail {
/// A plain integer as the library reads it: a negative one signed, any other unsigned.
std::optional<json> plainInteger(std::string_view text);
}  // namespace detail

/// Raises the JSON library's "cannot use value() with ..." error unless `value` is an object.
void requireObject(const json& value);

/// Absent or null gives "", a string its value, any other value its compact JSON text.
/// Every text field of a value that is not an object is empty.
std::string readText(const json& value, std::string_view key);
std::string readText(const ListElement& element, std::string_view key);

/// As readText, with the empty text meaning absent.
template <typename Value>
std::optional<std::string> readOptionalText(const Value& value, std::string_view key) {
    std::string text = readText(value, key);
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

/// The number a present member holds (see readNumber).
template <typename Number>
Number numberOf(const json& member, std::string_view key) {
    // Converting an out-of-range fraction to an integer is undefined; refuse it instead.
    if constexpr (std::numeric_limits<Number>::is_integer) {
        if (member.is_number_float()) {
            const double number = member.template get<double>();
            if (!(number > static_cast<double>(std::numeric_limits<Number>::min()) - 1.0 &&
                  number < static_cast<double>(std::numeric_limits<Number>::max()) + 1.0)) {
                throw std::runtime_error(
                    std::string("Velmora API returned an out-of-range number for \"")
                        .append(key)
                        .append("\""));
            }
        }
    }
    return member.template get<Number>();
}

/// A present member must be a JSON number (an int32 also takes a boolean); anything else,
/// null included, fails with the library's "type must be number" error.
template <typename Number>
Number readNumber(const json& value, std::string_view key, Number fallback = Number{}) {
    requireObject(value);
    const auto member = value.find(key);
    return member == value.end() ? fallback : numberOf<Number>(*member, key);
}

template <typename Number>
Number readNumber(const ListElement& element, std::string_view key, Number fallback = Number{}) {
    const ListElement::Member* const member = element.find(key);
    if (member == nullptr) {
        return fallback;
    }
    const std::optional<json> plain = detail::plainInteger(member->value);
    return numberOf<Number>(plain ? *plain : json::parse(member->value), key);
}

/// Absent gives false; a present member must be a JSON boolean.
bool readFlag(const json& value, std::string_view key);
bool readFlag(const ListElement& element, std::string_view key);

/// The string elements of an array member, in order; absent or not an array gives none.
std::vector<std::string> readTextList(const json& value, std::string_view key);
std::vector<std::string> readTextList(const ListElement& element, std::string_view key);

/// A record list sent as an array: absent or not an array gives none.
template <typename Decode>
auto readArrayList(const json& value, std::string_view key, Decode decode) {
    std::vector<decltype(decode(value))> records;
    if (!value.is_object()) {
        return records;
    }
    const auto member = value.find(key);
    if (member == value.end() || !member->is_array()) {
        return records;
    }
    records.reserve(member->size());
    for (const auto& element : *member) {
        records.push_back(decode(element));
    }
    return records;
}

/// A record list walked the way the JSON library iterates: an array gives its elements, null
/// nothing, an object its member values in key order, any other value itself.
template <typename Decode>
auto readWalkedList(const json& value, std::string_view key, Decode decode) {
    requireObject(value);
    std::vector<decltype(decode(value))> records;
    const auto member = value.find(key);
    if (member == value.end()) {
        return records;
    }
    for (const auto& element : *member) {
        records.push_back(decode(element));
    }
    return records;
}

/// The member's value (or `fallback` when absent) as compact JSON text.
std::string readJsonText(const json& value, std::string_view key, const json& fallback);
std::string readJsonText(const ListElement& element, std::string_view key, const json& fallback);

}  // namespace velmora::velm::infrastructure::http
