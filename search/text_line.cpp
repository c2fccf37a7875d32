// Text lines: reading short texts from a stream, and finding the lines of a block of bytes.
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

const char* LineEnd(const char* begin, const char* end) {
  const void* lf = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
  return lf ? static_cast<const char*>(lf) + 1 : end;
}

size_t LineTextLength(const char* line, size_t size) {
  while (size > 0 && static_cast<unsigned char>(line[size - 1]) < 32) --size;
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

}  // namespace

size_t CountLines(const char* begin, const char* end) {
  if (begin >= end) return 0;
  size_t count = end[-1] == '\n' ? 0 : 1;
  const char* p = begin;
#if defined(__SSE2__)
  // Sixty-four bytes at a time: the line feeds of one mask.
  const __m128i lf = _mm_set1_epi8('\n');
  auto part = [&lf](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
  };
  while (end - p >= 64) {
    count += Bits64(part(p) | part(p + 16) << 16 | part(p + 32) << 32 | part(p + 48) << 48);
    p += 64;
  }
#endif
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

size_t CompleteLinesSize(const char* data, size_t size) {
  const void* lf = ::memrchr(data, '\n', size);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
}

}  // namespace lyr::search
