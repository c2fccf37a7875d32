// DoesStrMatchMask: file names against a list of '*' masks.
#include "lyrkit/lyrkit.h"
#include "platform/ascii.h"

namespace {

inline unsigned char Fold(unsigned char c, bool ignoreCase) {
  return ignoreCase ? lyr::platform::AsciiLower(c) : c;
}

inline bool IsSeparator(char c) { return c == ';' || c == ' ' || c == ','; }

// One mask [mask, maskEnd) against the whole NUL-terminated name. A star takes any run of
// characters, the empty run included, as in a shell glob: when the rest of the mask fails, the
// last star takes one character more and the rest is tried again. Only the last star is ever
// retried (an earlier one can gain nothing a later one cannot), so the work is at most the
// product of the two lengths, whatever the number of stars.
bool MatchOne(const char* name, const char* mask, const char* maskEnd, bool ignoreCase) {
  auto same = [ignoreCase](char a, char b) {
    return Fold(static_cast<unsigned char>(a), ignoreCase) ==
           Fold(static_cast<unsigned char>(b), ignoreCase);
  };
  const char* star = nullptr;      // just after the last star met
  const char* starName = nullptr;  // where the name stood when that star took its run
  while (*name) {
    if (mask < maskEnd && *mask == '*') {
      star = ++mask;
      starName = name;
    } else if (mask < maskEnd && same(*name, *mask)) {
      ++name;
      ++mask;
    } else if (star) {
      mask = star;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (mask < maskEnd && *mask == '*') ++mask;
  return mask == maskEnd;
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
