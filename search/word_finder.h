// The prefilter of a text run: finds, in a block of bytes, where a line may match.
#pragma once

#include <cstddef>

#include "search/search_state.h"

namespace lyr::search {

// Looks for the occurrences of the part of word 1 that every matching line contains (word 1
// itself, or its text before the first joker star), comparing as MatchLine does (foldChar,
// '?' with joker) but across line ends and without whole-word checks. Any line for which the
// run's line test can succeed contains such an occurrence, so lines without one may be skipped.
class WordFinder {
 public:
  // Prepares the finder for the state's words, link and flags (after the run set foldChar).
  // Afterwards enabled() tells whether the run may use it; it is not when a line can match
  // without word 1 (link or / xor with a word 2, an empty word 1, no fixed byte to look for).
  void prepare(const SearchState* state);
  // Prepares the finder for binary mode: word 1 as MatchBlock compares it (a '*' is an ordinary
  // byte). Not enabled for an empty word.
  void prepareBytes(const SearchState* state);
  bool enabled() const { return enabled_; }

  // The first position p in [from, end) at which an occurrence lies wholly before `end`; null
  // when there is none.
  const char* find(const char* from, const char* end) const;

 private:
  bool matchesAt(const unsigned char* p) const;
  void choose(const SearchState* state, size_t length);

  bool enabled_ = false;
  bool ignoreCase_ = false;
  bool joker_ = false;
  unsigned char word_[kWordSize] = {};
  size_t length_ = 0;
  size_t offset1_ = 0, offset2_ = 0;     // two rare bytes of the word
  unsigned char byte1_ = 0, byte2_ = 0;  // as compared: folded when ignoring case
  unsigned char or1_ = 0, or2_ = 0;      // 0x20 where a letter is compared without case
};

}  // namespace lyr::search
