#pragma once

#include <ostream>
#include <string_view>

namespace velmora::velm::application::port {

/// Shows a web page to the user, used by the browser sign-in.
class BrowserOpener {
  public:
    virtual ~BrowserOpener() = default;

    /// Starts the browser on the address, writing progress notes to `progress`; returns once the
    /// browser has been started and throws std::runtime_error when it could not be.
    virtual void open(std::string_view address, std::ostream& progress) = 0;
};

}  // namespace velmora::velm::application::port
