#pragma once

#include <cstddef>
#include <exception>
#include <string_view>

// Types shared by the pieces of the HTTP/1.1 codec that read a response as its bytes arrive.

namespace zephrin {

/// A response that no number of further bytes can make readable. what() is the reason, lower
/// case ("invalid status line", "invalid chunk size line", ...). Reasons are string literals,
/// so the type is copied freely and never allocates.
class MalformedResponse : public std::exception {
  public:
    explicit MalformedResponse(const char* reason) noexcept : reason_(reason) {}
    const char* what() const noexcept override { return reason_; }

  private:
    const char* reason_;
};

/// Where an incremental reader stands after the bytes it has been given so far.
enum class ParseProgress {
    NeedMore,   ///< what arrived is a good beginning; call again when the buffer has grown
    Done,       ///< the part read is complete
    Malformed,  ///< final: no further bytes can mend it
};

/// A byte range of the buffer that was read, as offsets, so that it survives the buffer's
/// storage being moved.
struct ByteSpan {
    std::size_t offset = 0;
    std::size_t length = 0;

    std::string_view in(std::string_view text) const { return text.substr(offset, length); }
};

}  // namespace zephrin
