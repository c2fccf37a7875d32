// Texts in fixed buffers: copying a text into a NUL-terminated buffer of a given size.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lyr::platform {

// Copies `text` into `buffer` (`size` bytes), cut to size - 1 bytes and NUL-terminated. Returns
// whether the whole text fitted (false, with nothing written, when `size` is 0).
inline bool CopyText(char* buffer, size_t size, std::string_view text) {
  if (size == 0) return false;
  const bool fits = text.size() < size;
  const size_t kept = fits ? text.size() : size - 1;
  if (kept > 0) std::memmove(buffer, text.data(), kept);
  buffer[kept] = '\0';
  return fits;
}

}  // namespace lyr::platform
