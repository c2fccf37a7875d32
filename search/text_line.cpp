// Text lines: reading short texts from a stream, and finding the lines of a block of bytes.
#include "search/text_line.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "search/vector_width.h"

namespace lyr::search {

char* ReadTextLine(char* buffer, int size, std::FILE* file) {
  // A size of 1 has room for the NUL alone, so it is refused here: no call can then succeed
  // without taking a byte from the stream.
  if (size < 2 || !std::fgets(buffer, size, file)) return nullptr;
  size_t n = std::strlen(buffer);
  while (n > 0 && static_cast<unsigned char>(buffer[n - 1]) < 32) buffer[--n] = '\0';
  return buffer;
}

const char* LineEnd(const char* begin, const char* end) {
  // An empty range finds nothing and gives `end`; `begin` must not lie past `end`, as the
  // difference would turn into a huge size.
  const void* lf = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
  return lf ? static_cast<const char*>(lf) + 1 : end;
}

// The cast matters where char is signed: bytes from 128 up would count as negative and be cut off.
// "ab\t\r\n" with size 5 gives 2.
size_t LineTextLength(const char* line, size_t size) {
  while (size > 0 && static_cast<unsigned char>(line[size - 1]) < 32) --size;
  return size;
}

namespace {

#if defined(__SSE2__)
// The line feeds from `p` on, counted sixteen bytes at a time while a whole 64 bytes remain:
// each lane of two accumulators counts its own in a byte (two per round: at most 127 rounds
// before the lanes are summed).
size_t CountLineFeeds16(const char*& p, const char* end) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  size_t count = 0;
  while (end - p >= 64) {
    __m128i a = zero, b = zero;
    // Two counts per round make at most 254 in a lane; a 128th round could reach 256 and wrap to
    // 0.
    for (int round = 0; round < 127 && end - p >= 64; ++round, p += 64) {
      const auto* v = reinterpret_cast<const __m128i*>(p);
      // A matching lane compares to 0xFF, which is -1, so subtracting it adds one.
      a = _mm_sub_epi8(a, _mm_cmpeq_epi8(_mm_loadu_si128(v), lf));
      b = _mm_sub_epi8(b, _mm_cmpeq_epi8(_mm_loadu_si128(v + 1), lf));
      a = _mm_sub_epi8(a, _mm_cmpeq_epi8(_mm_loadu_si128(v + 2), lf));
      b = _mm_sub_epi8(b, _mm_cmpeq_epi8(_mm_loadu_si128(v + 3), lf));
    }
    // The sum of differences from zero adds up each group of eight byte lanes into a 64-bit half,
    // too wide to overflow here.
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero));
    count += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  return count;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same, thirty-two bytes at a time.
__attribute__((target("avx2"))) size_t CountLineFeeds32(const char*& p, const char* end) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  size_t count = 0;
  // Up to 127 bytes stay uncounted, with `p` at the first of them for the narrower scans.
  while (end - p >= 128) {
    __m256i a = zero, b = zero;
    for (int round = 0; round < 127 && end - p >= 128; ++round, p += 128) {
      const auto* v = reinterpret_cast<const __m256i*>(p);
      a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256(v), lf));
      b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), lf));
      a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 2), lf));
      b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 3), lf));
    }
    const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(a, zero), _mm256_sad_epu8(b, zero));
    count += static_cast<size_t>(_mm256_extract_epi64(sums, 0)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 1)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 2)) +
             static_cast<size_t>(_mm256_extract_epi64(sums, 3));
  }
  return count;
}
#endif

}  // namespace

size_t CountLines(const char* begin, const char* end) {
  // Must come first, since the next line reads the byte before `end`.
  if (begin >= end) return 0;
  // "a\nb" starts at 1 and its one line feed makes 2.
  size_t count = end[-1] == '\n' ? 0 : 1;
  const char* p = begin;
#if defined(__x86_64__) && defined(__GNUC__)
  // Each scan moves `p` on, so no byte is counted twice: of 200 bytes this takes 128, the next 64
  // and the last loop 8.
  if (WideVectors()) count += CountLineFeeds32(p, end);
#endif
#if defined(__SSE2__)
  count += CountLineFeeds16(p, end);
#endif
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

size_t CompleteLinesSize(const char* data, size_t size) {
  // In "ab\ncd" the last line feed is at 2, so the result is 3.
  const void* lf = ::memrchr(data, '\n', size);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
}

}  // namespace lyr::search
