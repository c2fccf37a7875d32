// Finding a rule's word in a line.
#include "replace/find_word.h"

#include <cstring>
#include <string>

#include "lyrkit/text_core.h"
#include "replace/replace_request.h"

namespace lyr::replace {

namespace {

// The first occurrence of `word` (not empty) in text[at, size), or null. Lines are short and
// words shorter still: a scan for the first byte beats a general substring search here.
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

int32_t FindFolded(std::string_view text, size_t from, std::string_view word, bool wholeWord) {
  const char* base = text.data();
  const size_t n = word.size();
  size_t at = from;
  while (at + n <= text.size()) {
    const char* hit = Search(base, at, text.size(), word);
    if (!hit) return -1;
    const size_t pos = static_cast<size_t>(hit - base);
    if (!wholeWord) return static_cast<int32_t>(pos);
    const bool startsWord = pos == 0 || !kit::IsWordChar(static_cast<unsigned char>(base[pos - 1]));
    const bool endsWord =
        pos + n == text.size() || !kit::IsWordChar(static_cast<unsigned char>(base[pos + n]));
    if (startsWord && endsWord) return static_cast<int32_t>(pos);
    at = pos + 1;
  }
  return -1;
}

int32_t FindWord(std::string_view text, const ReplaceRule& rule, uint32_t options, size_t from) {
  if (rule.length1 == 0) return -1;
  const bool wholeWord = (options & kReplaceWholeWord) != 0;
  if ((options & kReplaceIgnoreCase) == 0)
    return FindFolded(text, from, std::string_view(rule.word1, rule.length1), wholeWord);
  std::string folded(text.size(), '\0');
  platform::AsciiLowerCopy(text, folded.data());
  return FindFolded(folded, from, std::string_view(rule.folded1, rule.length1), wholeWord);
}

}  // namespace lyr::replace
