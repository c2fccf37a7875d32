// The test of a line too long to be held at once: its bytes given window by window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "search/search_state.h"

namespace lyr::search {

// Decides whether a line matches both words and their link exactly as MatchSpan and LineMatches
// decide it for the line's text held whole (line_match.h, search_run.h), while it is given the
// line's bytes one window after another: a window holds the bytes the previous one asked to keep,
// then new ones. What it carries from one window to the next is the state of each word: the joker
// segment it has come to and from where that segment is looked for, or where the word's match
// ended; the line's text length (its bytes without the trailing ones below 32) so far. It keeps at
// most a word's length and two bytes of a window. Nothing is allocated.
class LongLineMatch {
 public:
  // For the words of `state` (after PrepareMatching), which must outlive the object; they are
  // prepared at the first line.
  explicit LongLineMatch(const SearchState* state) : state_(state) {}

  // A new line begins.
  void begin();
  // The line's bytes [data, data + size) from its byte `from` on (line feed excluded): the bytes
  // the previous call asked to keep (none at the first), then those that follow them; `last`
  // when they end the line. Returns how many of the last bytes the next call must be given again
  // at its start (always fewer than kMaxKept).
  size_t feed(const char* data, size_t size, uint64_t from, bool last);
  // After the last feed: whether the line matches, and the length of its text.
  bool matches() const;
  uint64_t textLength() const { return textLength_; }

  static constexpr size_t kMaxKept = kWordSize + 2;

 private:
  struct Segment {
    uint8_t at, length;  // its bytes in the word
    uint32_t options;    // its whole-word checks, as MatchSpan gives them to it
  };
  struct Word {
    const char* text = nullptr;
    const uint8_t* table = nullptr;
    Segment segments[kWordSize + 1];
    int count = 0;
    // The line's state: the segment looked for, from where (the first start not ruled out), and
    // once every segment was found, where the last one ended.
    int next = 0;
    uint64_t from = 0;
    bool done = false, failed = false;
    uint64_t end = 0;
  };
  void prepareWord(Word& w, const char* text, const uint8_t* table);
  void advance(Word& w, const char* data, size_t size, uint64_t from, bool last);
  bool found(const Word& w) const { return w.done && w.end <= textLength_; }

  const SearchState* state_;
  bool prepared_ = false;
  Word words_[2];
  int wordCount_ = 1;
  uint64_t textLength_ = 0;  // of the bytes seen so far
  uint64_t seen_ = 0;        // the bytes seen so far
};

// Why a long line could not be read again from its file: "the file is shorter than when it was
// searched".
std::error_code InputShrankError();
// A reason of the search (an errno value, or one of its own such as InputShrankError()) as one
// number, for a record handed from thread to thread, and back.
uint64_t PackReason(std::error_code reason);
std::error_code UnpackReason(uint64_t packed);

}  // namespace lyr::search
