// ASCII text: case folding and the wrapping decimal parse, the text core's platform-level half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lyr::platform {

// 'A'..'Z' as 'a'..'z'; every other byte (128..255 included) as it is.
constexpr unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}
constexpr char AsciiLower(char c) {
  return static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
}

// Writes the bytes of `text` to `to` (room for text.size() bytes; `to` may be text.data()) with
// AsciiLower applied to each.
inline void AsciiLowerCopy(std::string_view text, char* to) {
  for (size_t i = 0; i < text.size(); ++i) to[i] = AsciiLower(text[i]);
}

// AsciiLower applied in place to each byte of the NUL-terminated `text`.
inline void AsciiLowerInPlace(char* text) {
  for (; *text; ++text) *text = AsciiLower(*text);
}

// True when `a` and `b` have the same length and the same bytes after AsciiLower.
constexpr bool AsciiEqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The bytes ParseWrappingInt skips before the sign.
enum class LeadingBlanks {
  kSpaceTab,  // ' ' and '\t' (ini values)
  kCSpace,    // what isspace takes in the C locale: ' ', '\t', '\n', '\v', '\f', '\r' (atoi)
};

// A decimal integer: the leading blanks of `blanks` skipped, an optional '+' or '-', then the
// digits up to the first other byte or the end (no digit: 0). The value wraps modulo 2^32, so the
// text of any unsigned 32-bit value reads back to the same bits and "-1" to 0xFFFFFFFF.
constexpr int32_t ParseWrappingInt(std::string_view text, LeadingBlanks blanks) {
  auto blank = [blanks](char c) {
    if (c == ' ' || c == '\t') return true;
    return blanks == LeadingBlanks::kCSpace && (c == '\n' || c == '\v' || c == '\f' || c == '\r');
  };
  size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace lyr::platform
