#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zephrin {

/// Header fields, name to value, in byte-wise name order (capitals sort before lower case).
using HeaderMap = std::map<std::string, std::string>;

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
