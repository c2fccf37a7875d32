// The test of a line too long to be held at once, window by window.
#include "search/long_line.h"

#include <cstring>
#include <string>

#include "search/line_match.h"
#include "search/search_run.h"

namespace lyr::search {

void LongLineMatch::prepareWord(Word& w, const char* text, const uint8_t* table) {
  w.text = text;
  w.table = table;
  const uint32_t flags = state_->query.flags;
  const size_t n = ::strnlen(text, kMaxWordLength);
  w.count = 0;
  if (!(flags & kJoker) || n == 0 || !std::memchr(text, '*', n)) {
    w.segments[w.count++] = {0, static_cast<uint8_t>(n), flags};
    return;
  }
  // As MatchSpan splits a joker word: the first segment keeps the check of its start, the last
  // one that of its end, those between have none.
  size_t at = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && text[i] != '*') continue;
    w.segments[w.count++] = {static_cast<uint8_t>(at), static_cast<uint8_t>(i - at),
                             flags & ~uint32_t{kWholeWord}};
    at = i + 1;
  }
  w.segments[0].options |= flags & kWholeWordStart;
  w.segments[w.count - 1].options |= flags & kWholeWordEnd;
}

void LongLineMatch::begin() {
  if (!prepared_) {
    prepareWord(words_[0], state_->query.word1.c_str(), state_->shift1);
    if (!state_->query.word2.empty()) {
      prepareWord(words_[1], state_->query.word2.c_str(), state_->shift2);
      wordCount_ = 2;
    }
    prepared_ = true;
  }
  for (int k = 0; k < wordCount_; ++k) {
    Word& w = words_[k];
    w.next = 0;
    w.from = 0;
    w.done = w.failed = false;
    w.end = 0;
  }
  textLength_ = 0;
  seen_ = 0;
}

void LongLineMatch::advance(Word& w, const char* data, size_t size, uint64_t from, bool last) {
  while (w.next < w.count) {
    const Segment& s = w.segments[w.next];
    // A match that ends at the window's end, or needs the byte after it, is decided with more.
    const size_t held = !last && (s.options & kWholeWordEnd) ? 1 : 0;
    if (size < held) return;
    const size_t limit = size - held;
    const ptrdiff_t at = FindSegment(state_, data, size, static_cast<size_t>(w.from - from), limit,
                                     w.text + s.at, s.length, w.table, s.options);
    if (at < 0) {
      if (last) {
        w.failed = true;
      } else if (limit + 1 > s.length) {
        // Every start before this one is ruled out.
        const uint64_t open = from + (limit + 1 - s.length);
        if (open > w.from) w.from = open;
      }
      return;
    }
    w.from = from + static_cast<uint64_t>(at) + s.length;
    ++w.next;
  }
  w.done = true;
  w.end = w.from;
}

size_t LongLineMatch::feed(const char* data, size_t size, uint64_t from, bool last) {
  const uint64_t end = from + size;
  // The text's length: up to the last byte of 32 or more among the bytes not seen before.
  for (uint64_t i = end; i > seen_ && i > from; --i) {
    if (static_cast<unsigned char>(data[i - 1 - from]) >= 32) {
      textLength_ = i;
      break;
    }
  }
  if (end > seen_) seen_ = end;
  uint64_t keepFrom = end;
  for (int k = 0; k < wordCount_; ++k) {
    Word& w = words_[k];
    if (w.done || w.failed) continue;
    advance(w, data, size, from, last);
    // The byte before a segment's first open start is read for its whole-word check.
    if (!w.done && !w.failed) {
      const uint64_t need = w.from > 0 ? w.from - 1 : 0;
      if (need < keepFrom) keepFrom = need;
    }
  }
  return last ? 0 : static_cast<size_t>(end - keepFrom);
}

bool LongLineMatch::matches() const {
  return LineMatches(state_, found(words_[0]), wordCount_ > 1 && found(words_[1]));
}

namespace {

class LongLineCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "long line"; }
  std::string message(int) const override {
    return "the file is shorter than when it was searched";
  }
};

const std::error_category& Category() {
  static const LongLineCategory category;
  return category;
}

}  // namespace

std::error_code InputShrankError() { return {1, Category()}; }

uint64_t PackReason(std::error_code reason) {
  const uint64_t own = reason.category() == Category() ? uint64_t{1} << 32 : 0;
  return own | static_cast<uint32_t>(reason.value());
}

std::error_code UnpackReason(uint64_t packed) {
  const int value = static_cast<int>(static_cast<uint32_t>(packed));
  if (packed >> 32) return {value, Category()};
  return {value, std::generic_category()};
}

}  // namespace lyr::search
