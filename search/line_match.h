// Text line matching: the Boyer-Moore shift table, MatchLine, and the word preparations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ascii.h"
#include "search/search_state.h"

namespace lyr::search {

// The two folds a run puts into `foldChar`: ASCII lower-casing (platform::AsciiLower), and the
// identity.
unsigned char FoldLower(unsigned char c);
unsigned char FoldNone(unsigned char c);

// Fills the shift table (kShiftTableSize entries) of `word` (at most 50 bytes) under the
// state's ignore-case and joker bits.
void BuildShiftTable(const SearchState* state, uint8_t* table, const char* word);

// Whether `word` occurs in the NUL-terminated `line` under `options` (SearchFlags, normally the
// state's flags): -1 when it does not; otherwise 0 or more, for a word without a joker star
// the index of the first byte of the leftmost match. Uses the state's foldChar and its
// whole-word-end bit. With joker, '?' matches one byte and '*' any run; each star segment is
// taken at its leftmost occurrence after the previous one. An empty word (or an empty last
// segment) matches at the first index where the whole-word bits in force are satisfied, the
// end of the line included. Neither the line nor the word is changed; nothing is allocated.
int MatchLine(const SearchState* state, const char* line, const char* word, const uint8_t* table,
              uint32_t options);

// MatchLine on a counted line of `length` bytes, of any length (zero bytes inside are bytes like
// any other and separate words; the byte after the line counts as its end), and a counted word.
// An index beyond INT_MAX comes back as INT_MAX.
int MatchSpan(const SearchState* state, const char* line, size_t length, const char* word,
              size_t wordLength, const uint8_t* table, uint32_t options);

// The comparison loop alone, without whole-word checks and without star split ('?' still matches
// any byte with joker): the index of the first occurrence of the `n`-byte word (n >= 1) in the
// `count` bytes of `data` (NUL bytes included), or -1 (INT_MAX for an index beyond it).
int FindWordBytes(const SearchState* state, const char* data, size_t count, const char* word,
                  size_t n, const uint8_t* table, uint32_t options);

// One star-free word (or joker segment) of `n` bytes in the `size` bytes of `text`: the first
// index s in [from, limit - n] at which it occurs ('?' matching any byte with joker) and the
// whole-word bits of `options` hold, the byte before s read when s > 0 (index 0 counts as the
// start of a line) and the byte at s + n when s + n < size (`size` counts as the line's end);
// -1 when there is none. An empty word stands at the first such s. Nothing is allocated.
ptrdiff_t FindSegment(const SearchState* state, const char* text, size_t size, size_t from,
                      size_t limit, const char* word, size_t n, const uint8_t* table,
                      uint32_t options);

// Lower-cases the ASCII letters of `text` in place (platform::AsciiLowerInPlace).
inline void LowerCaseText(char* text) { platform::AsciiLowerInPlace(text); }

// Joker words: drops leading and trailing stars and writes one star for each run of stars, in
// place. A text that is empty or holds only stars stays unchanged.
void NormalizeJokerWord(char* text);

}  // namespace lyr::search
