#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "application/port/browser_opener.hpp"

namespace velmora::velm::platform {

inline constexpr std::string_view kOpeningBrowser = "Opening Velmora login in your browser...\n";
inline constexpr std::string_view kCannotOpenBrowser =
    "cannot open the browser; set VELM_BROWSER to a browser command";
inline constexpr std::string_view kAddressNotUtf8 =
    "cannot open the browser; the login address is not valid UTF-8";

/// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points above
/// U+10FFFF) without NUL bytes, so that it can be handed to another program as one argument.
bool isStrictUtf8(std::string_view text);

/// Opens the login page with the program named by VELM_BROWSER, or with the desktop's handler
/// for addresses when that is unset or empty: xdg-open on POSIX systems, the shell's "open" verb
/// on Windows. The program is started directly, never through a command interpreter, with the
/// address as its whole argument.
class PlatformBrowserOpener final : public application::port::BrowserOpener {
  public:
    void open(std::string_view address, std::ostream& progress) override;
};

}  // namespace velmora::velm::platform
