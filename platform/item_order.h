// The order of sorted insertion among the root items of a tree: one rule on item texts that every
// adapter of the tree port, the directory browser and the search's results model follow alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/ascii.h"

namespace lyr::platform {

// Compares two item texts: bytes compared as unsigned values after ASCII lower-casing ('A'..'Z'
// as 'a'..'z'; no other byte changes), a text that is a prefix of the other first; texts equal
// that way are ordered by their raw bytes. Returns <0, 0 or >0.
inline int CompareItemTexts(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Equal bytes are passed eight at a time (texts sorted together share long beginnings).
    while (n - i >= 8) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) break;
      i += 8;
    }
    if (i == n) break;
    const int x = AsciiLower(static_cast<unsigned char>(a[i]));
    const int y = AsciiLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// The index (0..count) at which a new root item with `text` goes among `count` siblings whose
// current texts textAt(i) gives (anything that converts to std::string_view): after every
// sibling that does not compare greater, found by binary search. Siblings inserted this way stay
// in order as long as their texts do not change; when texts did change, the result is still the
// same for every adapter given the same sibling texts, which is what keeps all trees alike.
template <class TextAt>
size_t SortedInsertIndex(size_t count, TextAt&& textAt, std::string_view text) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (CompareItemTexts(std::string_view(textAt(mid)), text) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

}  // namespace lyr::platform
