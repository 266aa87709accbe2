#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "application/port/browser_opener.hpp"

namespace velmora::velm::platform {

/// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or code points above
/// U+10FFFF) without NUL bytes, so that it can be handed to another program as one argument.
bool isStrictUtf8(std::string_view text);

/// Opens the login page with the program named by VELM_BROWSER, or with xdg-open when that is
/// unset or empty. The program is started directly, never through a shell, with the address as
/// its single argument.
class PlatformBrowserOpener final : public application::port::BrowserOpener {
  public:
    void open(std::string_view address, std::ostream& progress) override;

    /// Starts `command` with `address` as its one argument; used by `open` and by tests.
    static void launch(const std::string& command, const std::string& address);
};

}  // namespace velmora::velm::platform
