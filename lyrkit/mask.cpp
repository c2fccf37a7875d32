// DoesStrMatchMask: file names against a list of '*' masks.
#include "lyrkit/lyrkit.h"
#include "platform/ascii.h"

namespace {

inline unsigned char Fold(unsigned char c, bool ignoreCase) {
  return ignoreCase ? lyr::platform::AsciiLower(c) : c;
}

inline bool IsSeparator(char c) { return c == ';' || c == ' ' || c == ','; }

// One mask [mask, maskEnd) against the whole NUL-terminated name; the mask's end reads as NUL.
// A star takes the shortest run up to the first occurrence of the character that follows it and
// never backtracks.
bool MatchOne(const char* name, const char* mask, const char* maskEnd, bool ignoreCase) {
  auto at = [maskEnd](const char* m) { return m < maskEnd ? *m : '\0'; };
  auto same = [ignoreCase](char a, char b) {
    return Fold(static_cast<unsigned char>(a), ignoreCase) ==
           Fold(static_cast<unsigned char>(b), ignoreCase);
  };
  for (;;) {
    while (*name && at(mask) && same(*name, at(mask))) {
      ++name;
      ++mask;
    }
    if (!*name && !at(mask)) return true;
    if (at(mask) != '*') return false;
    ++mask;
    while (*name && !same(*name, at(mask))) ++name;
    if (!same(*name, at(mask))) return false;
  }
}

}  // namespace

// Every mask of the list takes part, however long the list is: the masks are matched where they
// stand, without a copy of the list (a copy cut at a fixed length could cut a mask in two and
// make it match names it was never meant to).
extern "C" int32_t DoesStrMatchMask(const char* name, const char* masks, int32_t options) {
  if (!name || !masks || !*name || !*masks) return 2;
  const bool ignoreCase = (options & 0x01) != 0;
  for (const char* p = masks; *p;) {
    while (*p && IsSeparator(*p)) ++p;
    const char* end = p;
    while (*end && !IsSeparator(*end)) ++end;
    if (end > p && MatchOne(name, p, end, ignoreCase)) return 1;
    p = end;
  }
  return 0;
}
