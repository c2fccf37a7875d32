// The prefilter of a text run: a scan for two rare bytes of the word, then a full comparison.
#include "search/word_finder.h"

#include <cstdint>
#include <cstring>

#include "search/line_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lyr::search {

namespace {

// How common a byte is in source code and prose: higher is more common; unlisted bytes are rare.
int Commonness(unsigned char c) {
  static const char kByFrequency[] =
      " e\ntaoinsrl_hcdu(pm);f,g=.*/-b0\"y1wv>#2k<x{}:[]'\tE&TSAR+ICNOLD!3P4|M5F8U69B7%jqH\\G?"
      "@VWzK$XY~^QJZ`";
  const char* at = std::strchr(kByFrequency, c);
  if (c == 0 || !at) return 0;
  return static_cast<int>(sizeof kByFrequency - static_cast<size_t>(at - kByFrequency));
}

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void WordFinder::prepare(const SearchState* state) {
  enabled_ = false;
  const bool twoWords = state->query.word2[0] != '\0';
  if (twoWords && (state->query.link == kLinkOr || state->query.link == kLinkXor)) return;
  size_t length = ::strnlen(state->query.word1, kMaxWordLength);
  if (state->query.flags & kJoker) {
    if (const void* star = std::memchr(state->query.word1, '*', length))
      length = static_cast<size_t>(static_cast<const char*>(star) - state->query.word1);
  }
  choose(state, length);
}

void WordFinder::prepareBytes(const SearchState* state) {
  enabled_ = false;
  const size_t length = ::strnlen(state->query.word1, kMaxWordLength);
  choose(state, length);
}

// Takes the first `length` bytes of word 1 and picks the two bytes to scan for.
void WordFinder::choose(const SearchState* state, size_t length) {
  enabled_ = false;
  if (state->foldChar != FoldLower && state->foldChar != FoldNone && state->foldChar != nullptr)
    return;
  ignoreCase_ = state->foldChar == FoldLower;
  joker_ = (state->query.flags & kJoker) != 0;
  length_ = length;
  std::memcpy(word_, state->query.word1, length_);
  // The two rarest comparable positions.
  auto rank = [this](unsigned char c) { return Commonness(ignoreCase_ ? FoldLower(c) : c); };
  int best1 = -1, best2 = -1;
  for (size_t i = 0; i < length_; ++i) {
    if (joker_ && word_[i] == '?') continue;
    const int c = rank(word_[i]);
    if (best1 < 0 || c < rank(word_[best1])) {
      best2 = best1;
      best1 = static_cast<int>(i);
    } else if (best2 < 0 || c < rank(word_[best2])) {
      best2 = static_cast<int>(i);
    }
  }
  if (best1 < 0) return;
  if (best2 < 0) best2 = best1;
  offset1_ = static_cast<size_t>(best1);
  offset2_ = static_cast<size_t>(best2);
  or1_ = (ignoreCase_ && IsLetter(word_[offset1_])) ? 0x20 : 0;
  or2_ = (ignoreCase_ && IsLetter(word_[offset2_])) ? 0x20 : 0;
  byte1_ = static_cast<unsigned char>(word_[offset1_] | or1_);
  byte2_ = static_cast<unsigned char>(word_[offset2_] | or2_);
  enabled_ = true;
}

bool WordFinder::matchesAt(const unsigned char* p) const {
  for (size_t k = 0; k < length_; ++k) {
    const unsigned char w = word_[k];
    if (joker_ && w == '?') continue;
    const unsigned char t = ignoreCase_ ? FoldLower(p[k]) : p[k];
    if (t != w) return false;
  }
  return true;
}

const char* WordFinder::find(const char* from, const char* end) const {
  if (!enabled_ || end - from < static_cast<ptrdiff_t>(length_)) return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  // The last position at which an occurrence still fits.
  const auto* last = reinterpret_cast<const unsigned char*>(end) - length_;
#if defined(__SSE2__)
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(byte1_));
  const __m128i b2 = _mm_set1_epi8(static_cast<char>(byte2_));
  const __m128i o1 = _mm_set1_epi8(static_cast<char>(or1_));
  const __m128i o2 = _mm_set1_epi8(static_cast<char>(or2_));
  auto candidates = [&](const unsigned char* at) {
    const __m128i v1 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset1_)), o1);
    const __m128i v2 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset2_)), o2);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v1, b1), _mm_cmpeq_epi8(v2, b2))));
  };
  // Thirty-two positions at a time while every byte looked at lies before `end`.
  while (last - p >= 31) {
    uint32_t mask = candidates(p) | candidates(p + 16) << 16;
    while (mask) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (matchesAt(p + bit)) return reinterpret_cast<const char*>(p + bit);
      mask &= mask - 1;
    }
    p += 32;
  }
#endif
  for (; p <= last; ++p) {
    if (static_cast<unsigned char>(p[offset1_] | or1_) == byte1_ &&
        static_cast<unsigned char>(p[offset2_] | or2_) == byte2_ && matchesAt(p))
      return reinterpret_cast<const char*>(p);
  }
  return nullptr;
}

}  // namespace lyr::search
