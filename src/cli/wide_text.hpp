#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::velm::platform {

/// UTF-8 to UTF-16 with strict checking (see isStrictUtf8); nothing when the text is not valid.
std::optional<std::wstring> wideFromUtf8(std::string_view text);

/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);

}  // namespace velmora::velm::platform
