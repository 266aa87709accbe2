#pragma once

#include <cstddef>

namespace zephrin::detail {

/// Tells the system that the reserved but untouched buffer at `data` is about to be filled
/// front to back and may be backed by large pages. Filling a buffer of tens of megabytes in
/// ordinary pages takes a fault per few kilobytes, which costs about as much as the bytes'
/// decryption. Only a hint: where the system has no such pages, or keeps them for privileged
/// processes (large_pages_windows.cpp), nothing changes.
void adviseLargePages(char* data, std::size_t size);

}  // namespace zephrin::detail
