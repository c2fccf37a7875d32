// The prefilter of a text run: finds, in a block of bytes, where a line may match.
#pragma once

#include <cstddef>

#include "search/search_state.h"

namespace lyr::search {

// Looks for the occurrences of the part of word 1 that every matching line contains (word 1
// itself, or its text before the first joker star), comparing as MatchLine does (foldChar,
// '?' with joker) but across line ends and without whole-word checks. Any line for which the
// run's line test can succeed contains such an occurrence, so lines without one may be skipped.
// For two words linked by or / xor, it looks for the part of either word in the same pass.
class WordFinder {
 public:
  // Prepares the finder for the state's words, link and flags (after the run set foldChar).
  // Afterwards enabled() tells whether the run may use it; it is not when a line can match
  // without what it looks for (an empty word 1, or a word it looks for without a fixed byte).
  void prepare(const SearchState* state);
  // Prepares the finder for binary mode: word 1 as MatchBlock compares it (a '*' is an ordinary
  // byte). Not enabled for an empty word.
  void prepareBytes(const SearchState* state);
  bool enabled() const { return enabled_; }

  // The first position p in [from, end) at which an occurrence (of either word) lies wholly
  // before `end`; null when there is none.
  const char* find(const char* from, const char* end) const;

 private:
  // What is looked for of one word.
  struct Needle {
    unsigned char word[kWordSize] = {};
    size_t length = 0;
    size_t offset1 = 0, offset2 = 0;     // two rare bytes of the word
    unsigned char byte1 = 0, byte2 = 0;  // as compared: folded when ignoring case
    unsigned char or1 = 0, or2 = 0;      // 0x20 where a letter is compared without case
  };
  bool matchesAt(const Needle& n, const unsigned char* p) const;
  // Takes the first `length` bytes of `word` into `n`; false when it has no byte to look for.
  bool choose(const SearchState* state, const char* word, size_t length, Needle& n);
  // The length of what is looked for of `word`: up to its first star with joker.
  static size_t FixedLength(const SearchState* state, const char* word);
  const char* findOne(const char* from, const char* end) const;
  const char* findEither(const char* from, const char* end) const;

  bool enabled_ = false;
  bool ignoreCase_ = false;
  bool joker_ = false;
  int needles_ = 0;  // 1, or 2 for either word
  Needle needle_[2];
};

}  // namespace lyr::search
