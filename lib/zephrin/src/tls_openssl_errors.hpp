#pragma once

#include <string>

namespace zephrin::detail {

/// OpenSSL's text for the oldest error queued on this thread (at most 256 characters), or an
/// empty string when the queue is empty. Empties the queue.
std::string takeOldestOpenSslError();

}  // namespace zephrin::detail
