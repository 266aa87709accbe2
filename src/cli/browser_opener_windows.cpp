#include "cli/browser_opener.hpp"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/wide_text.hpp"

namespace velmora::velm::platform {
namespace {

bool hasUnpairedSurrogate(std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return true;
            }
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Shell handlers may be COM objects; the shell asks for COM on the calling thread.
class ComApartment {
  public:
    ComApartment()
        : initialized_(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) {
            ::CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool initialized_;
};

}  // namespace

void PlatformBrowserOpener::open(std::string_view address, std::ostream& progress) {
    // Read as UTF-16 so that a browser path with any letters survives.
    const wchar_t* configured = ::_wgetenv(L"VELM_BROWSER");
    const std::optional<std::wstring> command = configured != nullptr && *configured != L'\0'
                                                    ? std::optional<std::wstring>(configured)
                                                    : std::nullopt;
    progress << kOpeningBrowser << std::flush;
    const std::optional<std::wstring> wideAddress = wideFromUtf8(address);
    if (!wideAddress || (command && hasUnpairedSurrogate(*command))) {
        throw std::runtime_error(std::string(kAddressNotUtf8));
    }
    const ComApartment com;
    // With a browser command the address is its whole parameter string; without one the
    // address itself is opened by the system's handler for it.
    const HINSTANCE result = command ? ::ShellExecuteW(nullptr, L"open", command->c_str(),
                                                       wideAddress->c_str(), nullptr, SW_SHOWNORMAL)
                                     : ::ShellExecuteW(nullptr, L"open", wideAddress->c_str(),
                                                       nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports failure as a value of 32 or less.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        throw std::runtime_error(std::string(kCannotOpenBrowser));
    }
}

}  // namespace velmora::velm::platform
