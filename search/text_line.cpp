// Reading text lines from a stream and finding the same lines in blocks of bytes.
#include "search/text_line.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lyr::search {

char* ReadTextLine(char* buffer, int size, std::FILE* file) {
  if (size < 2 || !std::fgets(buffer, size, file)) return nullptr;
  size_t n = std::strlen(buffer);
  while (n > 0 && static_cast<unsigned char>(buffer[n - 1]) < 32) buffer[--n] = '\0';
  return buffer;
}

const char* RecordEnd(const char* begin, const char* end) {
  return begin + kit::LineLength(begin, static_cast<size_t>(end - begin));
}

size_t RecordTextLength(const char* record, size_t size) {
  if (const void* nul = std::memchr(record, '\0', size))
    size = static_cast<size_t>(static_cast<const char*>(nul) - record);
  while (size > 0 && static_cast<unsigned char>(record[size - 1]) < 32) --size;
  return size;
}

namespace {

// The bits set in a 64-bit mask, without relying on a population-count instruction.
inline unsigned Bits64(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555ull);
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<unsigned>((m * 0x0101010101010101ull) >> 56);
}

size_t PartsOf(size_t length) { return (length + kRecordLimit - 1) / kRecordLimit; }

// Exact count, line by line.
size_t CountRecordsSlowly(const char* begin, const char* end) {
  size_t count = 0;
  while (begin < end) {
    const void* lf = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
    const char* next = lf ? static_cast<const char*>(lf) + 1 : end;
    count += PartsOf(static_cast<size_t>(next - begin));
    begin = next;
  }
  return count;
}

}  // namespace

size_t CountRecords(const char* begin, const char* end) {
  // Counts line feeds; a line longer than a record sends the whole range to the exact count.
  size_t count = 0;
  const char* lineStart = begin;
  const char* p = begin;
#if defined(__SSE2__)
  // Sixty-four bytes at a time: one mask of their line feeds.
  const __m128i lf = _mm_set1_epi8('\n');
  auto lineFeeds = [&lf](const char* at) {
    auto part = [&lf, at](int i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
      return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
    };
    return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
  };
  while (end - p >= 64) {
    const uint64_t mask = lineFeeds(p);
    if (mask) {
      if (p + __builtin_ctzll(mask) - lineStart >= static_cast<ptrdiff_t>(kRecordLimit))
        return CountRecordsSlowly(begin, end);
      count += Bits64(mask);
      lineStart = p + (64 - __builtin_clzll(mask));
    }
    p += 64;
  }
#endif
  for (; p < end; ++p) {
    if (*p != '\n') continue;
    if (p - lineStart >= static_cast<ptrdiff_t>(kRecordLimit))
      return CountRecordsSlowly(begin, end);
    ++count;
    lineStart = p + 1;
  }
  return count + PartsOf(static_cast<size_t>(end - lineStart));
}

size_t CompleteRecordsSize(const char* data, size_t size) {
  const void* lf = ::memrchr(data, '\n', size);
  const size_t tailStart = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
  return tailStart + (size - tailStart) / kRecordLimit * kRecordLimit;
}

}  // namespace lyr::search
