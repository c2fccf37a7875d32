// Finding a rule's word in a line.
#include "replace/find_word.h"

#include <cstring>

#include "lyrkit/text_core.h"

namespace lyr::replace {

namespace {

// The first occurrence of `word` (not empty) in text[at, size), or null. Words are short (at
// most 128 bytes): a scan for the first byte beats a general substring search here.
const char* Search(const char* text, size_t at, size_t size, std::string_view word) {
  const size_t n = word.size();
  const char first = word[0];
  while (at + n <= size) {
    const void* hit = std::memchr(text + at, first, size - at - n + 1);
    if (!hit) return nullptr;
    const char* p = static_cast<const char*>(hit);
    if (std::memcmp(p + 1, word.data() + 1, n - 1) == 0) return p;
    at = static_cast<size_t>(p - text) + 1;
  }
  return nullptr;
}

}  // namespace

int64_t FindFolded(std::string_view text, size_t from, std::string_view word, bool wholeWord) {
  const char* base = text.data();
  const size_t n = word.size();
  size_t at = from;
  while (at + n <= text.size()) {
    const char* hit = Search(base, at, text.size(), word);
    if (!hit) return -1;
    const size_t pos = static_cast<size_t>(hit - base);
    if (!wholeWord) return static_cast<int64_t>(pos);
    const bool startsWord = pos == 0 || !kit::IsWordChar(static_cast<unsigned char>(base[pos - 1]));
    const bool endsWord =
        pos + n == text.size() || !kit::IsWordChar(static_cast<unsigned char>(base[pos + n]));
    if (startsWord && endsWord) return static_cast<int64_t>(pos);
    at = pos + 1;
  }
  return -1;
}

}  // namespace lyr::replace
