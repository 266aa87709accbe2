#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephrin {

/// A request's header fields, name to value, in byte-wise name order (capitals sort before
/// lower case).
using HeaderMap = std::map<std::string, std::string>;

/// One field of a response's head: the name as received, the value without the white space
/// around it.
struct HeaderField {
    std::string name;
    std::string value;

    bool operator==(const HeaderField&) const = default;
};

/// A response's header fields in the order they arrived, a repeated field once per line.
/// Lookups ignore ASCII case.
class HeaderFields {
  public:
    HeaderFields() = default;
    HeaderFields(std::initializer_list<HeaderField> fields) : fields_(fields) {}

    void add(std::string name, std::string value);
    void reserve(std::size_t count) { fields_.reserve(count); }

    bool contains(std::string_view name) const;
    /// The field's value. The values of a repeated field are joined by ", " in the order they
    /// arrived, which is what the field means; Set-Cookie, whose values may hold commas, is
    /// never joined: its first value.
    std::optional<std::string> get(std::string_view name) const;
    /// Every value of the field, in the order they arrived.
    std::vector<std::string> values(std::string_view name) const;

    std::vector<HeaderField>::const_iterator begin() const { return fields_.begin(); }
    std::vector<HeaderField>::const_iterator end() const { return fields_.end(); }
    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

    bool operator==(const HeaderFields&) const = default;

  private:
    std::vector<HeaderField> fields_;
};

/// Removes leading and trailing ASCII white space (space, \t, \n, \v, \f, \r).
std::string_view trim(std::string_view text);

/// Lower-cases the ASCII letters A to Z only.
std::string toLowerAscii(std::string_view text);

/// Equal length and equal after lower-casing ASCII letters.
bool equalsIgnoreCase(std::string_view left, std::string_view right);

/// Whether any entry's name equals `name`, ignoring ASCII case.
bool hasHeader(const HeaderMap& headers, std::string_view name);

/// The value of the first entry in map order whose name equals `name`, ignoring ASCII case.
std::optional<std::string> findHeader(const HeaderMap& headers, std::string_view name);

/// Whether an entry named `name` (ignoring case) has a trimmed value equal to `expected`, both
/// compared lower-cased.
bool headerValueIs(const HeaderMap& headers, std::string_view name, std::string_view expected);

}  // namespace zephrin
