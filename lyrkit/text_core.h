// The text core of the engines: word characters and the line splitter (folding and the integer
// parse, which the platform layer needs itself, are in platform/ascii.h).
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/ascii.h"

namespace lyr::kit {

// A word character is an ASCII letter, an ASCII digit or '_'; every other byte separates words.
constexpr bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The most bytes one line holds: a longer line is split into lines of this many bytes.
constexpr size_t kLineLimit = 1023;

// The length of the line that starts the `size` bytes at `data`: through its line feed when one
// is among its first kLineLimit bytes, else kLineLimit when `size` reaches it; 0 when neither
// (whether more bytes follow decides where such a line ends).
inline size_t CompleteLineLength(const char* data, size_t size) {
  const size_t room = size < kLineLimit ? size : kLineLimit;
  if (const void* lf = std::memchr(data, '\n', room))
    return static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
  return room == kLineLimit ? kLineLimit : 0;
}

// The length of the line that starts the `size` bytes at `data` when nothing follows them: as
// CompleteLineLength, and all `size` bytes where that gives 0. Splitting a text by it puts every
// byte into exactly one line, in order.
inline size_t LineLength(const char* data, size_t size) {
  const size_t n = CompleteLineLength(data, size);
  return n != 0 ? n : size;
}

}  // namespace lyr::kit
