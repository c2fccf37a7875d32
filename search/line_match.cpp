// Text line matching: Boyer-Moore search of one word in one line under the search options.
#include "search/line_match.h"

#include <climits>
#include <cstring>

#include "lyrkit/text_core.h"

namespace lyr::search {

// Finds a word in a line or a block of bytes. BuildShiftTable prepares the skips for a word, and
// MatchLine and MatchSpan lead to MatchSegment, which splits the word at each '*' and runs Search
// on the pieces; FindWordBytes goes to Search directly. The table must be built from the same word
// and query flags that the search uses. The two fold functions also serve as marks: their
// addresses in foldChar select a specialised loop.
unsigned char FoldLower(unsigned char c) { return platform::AsciiLower(c); }

unsigned char FoldNone(unsigned char c) { return c; }

// Each entry is the distance from a byte's last place in the word to the word's end, or the full
// length for bytes not in it. For "abcab" that gives a = 1, b = 0, c = 2 and 5 for the rest.
void BuildShiftTable(const SearchState* state, uint8_t* table, const char* word) {
  const size_t n = ::strnlen(word, kMaxWordLength);
  std::memset(table, static_cast<int>(n), kShiftTableSize);
  for (size_t i = 0; i < n; ++i)
    table[static_cast<unsigned char>(word[i])] = static_cast<uint8_t>(n - 1 - i);
  if (state->query.flags & kIgnoreCase) {
    // Search looks up the line's byte unfolded, so capitals need the entries of their small
    // letters. The word itself is expected in lower case, since only the line is folded.
    for (int c = 'a'; c <= 'z'; ++c) table[c - 32] = table[c];
  }
  if (state->query.flags & kJoker) {
    if (std::memchr(word, '*', n)) {
      // One table serves all the pieces between the stars, so its skips must suit each of them; 1
      // can never jump over a match.
      std::memset(table, 1, kShiftTableSize);
    } else {
      // Any byte can match '?', so no skip may pass its last place. For "a?c" the limit is 1, and
      // the 3 of foreign bytes drops to 1. Without a '?' the limit is the full length and changes
      // nothing.
      const uint8_t limit = table[static_cast<unsigned char>('?')];
      for (size_t c = 0; c < kShiftTableSize; ++c)
        if (table[c] > limit) table[c] = limit;
    }
  }
}

namespace {

// The empty word: the first index in [from, limit] where the whole-word bits in force hold, in
// a line of `length` bytes.
ptrdiff_t MatchEmpty(const unsigned char* line, size_t length, size_t from, size_t limit,
                     uint32_t options) {
  for (size_t s = from; s <= limit; ++s) {
    if ((options & kWholeWordStart) && s > 0 && kit::IsWordChar(line[s - 1])) continue;
    if ((options & kWholeWordEnd) && s < length && kit::IsWordChar(line[s])) continue;
    return static_cast<ptrdiff_t>(s);
  }
  return -1;
}

// The comparison loop with whole-word checks, for the candidates that end at `limit` or before
// (limit <= length: the bytes up to `length` are read for the whole-word end check); with
// `before`, the byte before index 0 is read for the start check of a candidate there, else index
// 0 counts as a line's start. kFold selects lower-casing of the line bytes.
template <int kFold>
[[gnu::always_inline]] inline ptrdiff_t Search(const SearchState* state, const unsigned char* line, size_t length, size_t limit,
                 bool before, const unsigned char* word, size_t n, const uint8_t* table,
                 uint32_t options) {
  const bool joker = (options & kJoker) != 0;
  auto fold = [state](unsigned char c) {
    if constexpr (kFold == 1) return FoldLower(c);
    if constexpr (kFold == 0) return c;
    return state->foldChar(c);
  };
  const ptrdiff_t last = static_cast<ptrdiff_t>(limit);
  const ptrdiff_t wn = static_cast<ptrdiff_t>(n);
  ptrdiff_t d = wn - 1;
  for (;;) {
    ptrdiff_t e = wn - 1;
    while (e >= 0 && (fold(line[d]) == word[e] || (joker && word[e] == '?'))) {
      --e;
      --d;
    }
    if (e < 0) {
      const ptrdiff_t s = d + 1;
      const bool badStart =
          (options & kWholeWordStart) && (s > 0 || before) && kit::IsWordChar(line[s - 1]);
      const bool badEnd = (options & kWholeWordEnd) &&
                          s + wn < static_cast<ptrdiff_t>(length) && kit::IsWordChar(line[s + wn]);
      if (!badStart && !badEnd) return s;
      d = s + wn;
      if (d >= last) return -1;
      continue;
    }
    const ptrdiff_t skip = table[line[d]];
    d += skip > wn - e ? skip : wn - e;
    if (d >= last) return -1;
  }
}

// A star-free word in [from, limit] of a line of `length` bytes, as FindSegment says. Inlined:
// it is on the path of every line tested.
[[gnu::always_inline]] inline ptrdiff_t FindStarFree(const SearchState* state, const unsigned char* line, size_t length,
                       size_t from, size_t limit, const unsigned char* word, size_t n,
                       const uint8_t* table, uint32_t options) {
  if (n > limit || from > limit - n) return -1;
  if (n == 0) return MatchEmpty(line, length, from, limit, options);
  // Searched from `from` on: index 0 of what is searched is `from` of the line.
  const unsigned char* at = line + from;
  ptrdiff_t found;
  if (state->foldChar == nullptr || state->foldChar == FoldNone)
    found = Search<0>(state, at, length - from, limit - from, from > 0, word, n, table, options);
  else if (state->foldChar == FoldLower)
    found = Search<1>(state, at, length - from, limit - from, from > 0, word, n, table, options);
  else
    found = Search<2>(state, at, length - from, limit - from, from > 0, word, n, table, options);
  return found < 0 ? found : found + static_cast<ptrdiff_t>(from);
}

ptrdiff_t MatchSegment(const SearchState* state, const unsigned char* line, size_t length,
                       const unsigned char* word, size_t n, const uint8_t* table,
                       uint32_t options) {
  if ((options & kJoker) && n > 0) {
    if (const void* star = std::memchr(word, '*', n)) {
      const size_t first = static_cast<size_t>(static_cast<const unsigned char*>(star) - word);
      const ptrdiff_t at =
          MatchSegment(state, line, length, word, first, table, options & ~uint32_t{kWholeWordEnd});
      if (at < 0) return -1;
      const size_t from = static_cast<size_t>(at) + first;
      const unsigned char* rest = word + first + 1;
      const size_t restLength = n - first - 1;
      uint32_t restOptions = options & ~uint32_t{kWholeWord};
      if (!std::memchr(rest, '*', restLength)) restOptions |= kLastJokerSegment;
      return MatchSegment(state, line + from, length - from, rest, restLength, table, restOptions);
    }
  }
  if ((options & kLastJokerSegment) && (state->query.flags & kWholeWordEnd))
    options |= kWholeWordEnd;
  return FindStarFree(state, line, length, 0, length, word, n, table, options);
}

// An index as the interface gives it: at most INT_MAX (a line may be longer).
int Index(ptrdiff_t at) { return at > INT_MAX ? INT_MAX : static_cast<int>(at); }

}  // namespace

int MatchSpan(const SearchState* state, const char* line, size_t length, const char* word,
              size_t wordLength, const uint8_t* table, uint32_t options) {
  return Index(MatchSegment(state, reinterpret_cast<const unsigned char*>(line), length,
                            reinterpret_cast<const unsigned char*>(word), wordLength, table,
                            options));
}

int FindWordBytes(const SearchState* state, const char* data, size_t count, const char* word,
                  size_t n, const uint8_t* table, uint32_t options) {
  if (n == 0 || n > count) return -1;
  const auto* line = reinterpret_cast<const unsigned char*>(data);
  const auto* w = reinterpret_cast<const unsigned char*>(word);
  options &= ~uint32_t{kWholeWord};
  return Index(FindStarFree(state, line, count, 0, count, w, n, table, options));
}

ptrdiff_t FindSegment(const SearchState* state, const char* text, size_t size, size_t from,
                      size_t limit, const char* word, size_t n, const uint8_t* table,
                      uint32_t options) {
  return FindStarFree(state, reinterpret_cast<const unsigned char*>(text), size, from, limit,
                      reinterpret_cast<const unsigned char*>(word), n, table, options);
}

int MatchLine(const SearchState* state, const char* line, const char* word, const uint8_t* table,
              uint32_t options) {
  return MatchSpan(state, line, std::strlen(line), word, ::strnlen(word, kMaxWordLength), table,
                   options);
}

// Works in place, since the result is never longer than the text: "**a**b*" becomes "a*b".
void NormalizeJokerWord(char* text) {
  const char* from = text;
  while (*from == '*') ++from;
  char* to = text;
  while (*from) {
    if (*from == '*') {
      *to++ = '*';
      while (*from == '*') ++from;
    } else {
      *to++ = *from++;
    }
  }
  if (to == text) return;  // empty, or only stars: unchanged
  while (to > text && to[-1] == '*') --to;
  *to = '\0';
}

}  // namespace lyr::search
