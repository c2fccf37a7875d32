// DoesStrMatchMask: file names against a list of '*' masks.
#include "lyrkit/lyrkit.h"

#include <cstring>

namespace {

constexpr size_t kMaskCopySize = 260;

inline unsigned char Fold(unsigned char c, bool ignoreCase) {
  return (ignoreCase && c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

inline bool Same(char a, char b, bool ignoreCase) {
  return Fold(static_cast<unsigned char>(a), ignoreCase) ==
         Fold(static_cast<unsigned char>(b), ignoreCase);
}

inline bool IsSeparator(char c) { return c == ';' || c == ' ' || c == ','; }

// One mask against the whole name. A star takes the shortest run up to the first occurrence of
// the character that follows it and never backtracks.
bool MatchOne(const char* name, const char* mask, bool ignoreCase) {
  for (;;) {
    while (*name && *mask && Same(*name, *mask, ignoreCase)) {
      ++name;
      ++mask;
    }
    if (!*name && !*mask) return true;
    if (*mask != '*') return false;
    ++mask;
    while (*name && !Same(*name, *mask, ignoreCase)) ++name;
    if (!Same(*name, *mask, ignoreCase)) return false;
  }
}

}  // namespace

extern "C" int32_t DoesStrMatchMask(const char* name, const char* masks, int32_t options) {
  if (!name || !masks || !*name || !*masks) return 2;
  const bool ignoreCase = (options & 0x01) != 0;
  // A list longer than the private copy is cut to its first 259 characters.
  char copy[kMaskCopySize];
  std::strncpy(copy, masks, kMaskCopySize - 1);
  copy[kMaskCopySize - 1] = '\0';
  for (char* p = copy; *p; ++p)
    if (IsSeparator(*p)) *p = '\0';
  const size_t total = ::strnlen(masks, kMaskCopySize - 1);
  for (size_t i = 0; i < total;) {
    const char* mask = copy + i;
    const size_t len = std::strlen(mask);
    if (len > 0 && MatchOne(name, mask, ignoreCase)) return 1;
    i += len + 1;
  }
  return 0;
}
