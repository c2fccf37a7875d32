// The prefilter of a text run: a scan for two rare bytes of the word, then a full comparison.
#include "search/word_finder.h"

#include <cstdint>
#include <cstring>

#include "search/line_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "search/vector_width.h"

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

size_t WordFinder::FixedLength(const SearchState* state, const char* word) {
  size_t length = ::strnlen(word, kMaxWordLength);
  if (state->query.flags & kJoker) {
    if (const void* star = std::memchr(word, '*', length))
      length = static_cast<size_t>(static_cast<const char*>(star) - word);
  }
  return length;
}

void WordFinder::prepare(const SearchState* state) {
  enabled_ = false;
  needles_ = 0;
  const bool either = !state->query.word2.empty() &&
                      (state->query.link == kLinkOr || state->query.link == kLinkXor);
  const char* word1 = state->query.word1.c_str();
  const char* word2 = state->query.word2.c_str();
  if (!choose(state, word1, FixedLength(state, word1), needle_[0])) return;
  if (either && !choose(state, word2, FixedLength(state, word2), needle_[1])) return;
  needles_ = either ? 2 : 1;
  enabled_ = true;
}

void WordFinder::prepareBytes(const SearchState* state) {
  enabled_ = false;
  needles_ = 0;
  const char* word = state->query.word1.c_str();
  if (!choose(state, word, ::strnlen(word, kMaxWordLength), needle_[0])) return;
  needles_ = 1;
  enabled_ = true;
}

// Takes the first `length` bytes of `word` and picks the two bytes to scan for.
bool WordFinder::choose(const SearchState* state, const char* word, size_t length, Needle& n) {
  if (state->foldChar != FoldLower && state->foldChar != FoldNone && state->foldChar != nullptr)
    return false;
  ignoreCase_ = state->foldChar == FoldLower;
  joker_ = (state->query.flags & kJoker) != 0;
  n.length = length;
  std::memcpy(n.word, word, n.length);
  // The two rarest comparable positions.
  auto rank = [this](unsigned char c) { return Commonness(ignoreCase_ ? FoldLower(c) : c); };
  int best1 = -1, best2 = -1;
  for (size_t i = 0; i < n.length; ++i) {
    if (joker_ && n.word[i] == '?') continue;
    const int c = rank(n.word[i]);
    if (best1 < 0 || c < rank(n.word[best1])) {
      best2 = best1;
      best1 = static_cast<int>(i);
    } else if (best2 < 0 || c < rank(n.word[best2])) {
      best2 = static_cast<int>(i);
    }
  }
  if (best1 < 0) return false;
  if (best2 < 0) best2 = best1;
  n.offset1 = static_cast<size_t>(best1);
  n.offset2 = static_cast<size_t>(best2);
  n.or1 = (ignoreCase_ && IsLetter(n.word[n.offset1])) ? 0x20 : 0;
  n.or2 = (ignoreCase_ && IsLetter(n.word[n.offset2])) ? 0x20 : 0;
  n.byte1 = static_cast<unsigned char>(n.word[n.offset1] | n.or1);
  n.byte2 = static_cast<unsigned char>(n.word[n.offset2] | n.or2);
  return true;
}

bool WordFinder::matchesAt(const Needle& n, const unsigned char* p) const {
  for (size_t k = 0; k < n.length; ++k) {
    const unsigned char w = n.word[k];
    if (joker_ && w == '?') continue;
    const unsigned char t = ignoreCase_ ? FoldLower(p[k]) : p[k];
    if (t != w) return false;
  }
  return true;
}

const char* WordFinder::find(const char* from, const char* end) const {
  if (!enabled_) return nullptr;
  return needles_ == 2 ? findEither(from, end) : findOne(from, end);
}

namespace {

#if defined(__SSE2__)
// A needle's rare bytes as vectors, made once per scan and kept in registers.
struct Lanes {
  template <class N>
  explicit Lanes(const N& n)
      : offset1(n.offset1),
        offset2(n.offset2),
        b1(_mm_set1_epi8(static_cast<char>(n.byte1))),
        b2(_mm_set1_epi8(static_cast<char>(n.byte2))),
        o1(_mm_set1_epi8(static_cast<char>(n.or1))),
        o2(_mm_set1_epi8(static_cast<char>(n.or2))) {}
  // The positions of the 16 from `at` at which both rare bytes are found.
  unsigned candidates(const unsigned char* at) const {
    const __m128i v1 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset1)), o1);
    const __m128i v2 =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset2)), o2);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v1, b1), _mm_cmpeq_epi8(v2, b2))));
  }
  const size_t offset1, offset2;
  const __m128i b1, b2, o1, o2;
};
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The positions of the 32 from `q` at which both rare bytes of `n` are found.
template <class N>
__attribute__((target("avx2"))) inline uint32_t Candidates32(const N& n, const unsigned char* q,
                                                             __m256i b1, __m256i b2, __m256i o1,
                                                             __m256i o2) {
  const __m256i v1 =
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + n.offset1)), o1);
  const __m256i v2 =
      _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + n.offset2)), o2);
  return static_cast<uint32_t>(_mm256_movemask_epi8(
      _mm256_and_si256(_mm256_cmpeq_epi8(v1, b1), _mm256_cmpeq_epi8(v2, b2))));
}

// The first position from `p` on at which `match` holds among the candidates of `n`, 64
// positions at a time while every byte looked at lies at or before `last` + n.length; `p`
// comes back where the scan stopped when none is found.
template <class N, class Match>
__attribute__((target("avx2"))) const unsigned char* Scan64(const N& n, const unsigned char*& p,
                                                            const unsigned char* last,
                                                            Match match) {
  const __m256i b1 = _mm256_set1_epi8(static_cast<char>(n.byte1));
  const __m256i b2 = _mm256_set1_epi8(static_cast<char>(n.byte2));
  const __m256i o1 = _mm256_set1_epi8(static_cast<char>(n.or1));
  const __m256i o2 = _mm256_set1_epi8(static_cast<char>(n.or2));
  while (last - p >= 63) {
    uint64_t mask = Candidates32(n, p, b1, b2, o1, o2) |
                    uint64_t{Candidates32(n, p + 32, b1, b2, o1, o2)} << 32;
    for (; mask; mask &= mask - 1) {
      const unsigned char* at = p + __builtin_ctzll(mask);
      if (match(at)) return at;
    }
    p += 64;
  }
  return nullptr;
}
#endif

template <class N>
bool RareBytesAt(const N& n, const unsigned char* p) {
  return static_cast<unsigned char>(p[n.offset1] | n.or1) == n.byte1 &&
         static_cast<unsigned char>(p[n.offset2] | n.or2) == n.byte2;
}

}  // namespace

const char* WordFinder::findOne(const char* from, const char* end) const {
  const Needle& n = needle_[0];
  if (end - from < static_cast<ptrdiff_t>(n.length)) return nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  // The last position at which an occurrence still fits.
  const auto* last = reinterpret_cast<const unsigned char*>(end) - n.length;
#if defined(__x86_64__) && defined(__GNUC__)
  if (WideVectors()) {
    const auto match = [&](const unsigned char* at) { return matchesAt(n, at); };
    if (const unsigned char* at = Scan64(n, p, last, match)) return reinterpret_cast<const char*>(at);
  }
#endif
#if defined(__SSE2__)
  // Thirty-two positions at a time while every byte looked at lies before `end`.
  const Lanes lanes(n);
  while (last - p >= 31) {
    uint32_t mask = lanes.candidates(p) | lanes.candidates(p + 16) << 16;
    while (mask) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (matchesAt(n, p + bit)) return reinterpret_cast<const char*>(p + bit);
      mask &= mask - 1;
    }
    p += 32;
  }
#endif
  for (; p <= last; ++p) {
    if (RareBytesAt(n, p) && matchesAt(n, p)) return reinterpret_cast<const char*>(p);
  }
  return nullptr;
}

const char* WordFinder::findEither(const char* from, const char* end) const {
  const Needle& a = needle_[0];
  const Needle& b = needle_[1];
  const auto* p = reinterpret_cast<const unsigned char*>(from);
  // How many positions from `from` on each word still fits at (none: 0).
  const ptrdiff_t room = end - from;
  const ptrdiff_t fitA = room >= static_cast<ptrdiff_t>(a.length) ? room - a.length + 1 : 0;
  const ptrdiff_t fitB = room >= static_cast<ptrdiff_t>(b.length) ? room - b.length + 1 : 0;
  ptrdiff_t i = 0;
#if defined(__SSE2__)
  // Both words in one pass, thirty-two positions at a time while both fit.
  const ptrdiff_t fit = fitA < fitB ? fitA : fitB;
  const Lanes lanesA(a), lanesB(b);
  for (; fit - i >= 32; i += 32) {
    const uint32_t maskA = lanesA.candidates(p + i) | lanesA.candidates(p + i + 16) << 16;
    const uint32_t maskB = lanesB.candidates(p + i) | lanesB.candidates(p + i + 16) << 16;
    for (uint32_t mask = maskA | maskB; mask; mask &= mask - 1) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      const uint32_t one = uint32_t{1} << bit;
      if (((maskA & one) && matchesAt(a, p + i + bit)) ||
          ((maskB & one) && matchesAt(b, p + i + bit)))
        return reinterpret_cast<const char*>(p + i + bit);
    }
  }
#endif
  for (; i < fitA || i < fitB; ++i) {
    if ((i < fitA && RareBytesAt(a, p + i) && matchesAt(a, p + i)) ||
        (i < fitB && RareBytesAt(b, p + i) && matchesAt(b, p + i)))
      return reinterpret_cast<const char*>(p + i);
  }
  return nullptr;
}

}  // namespace lyr::search
