// FindWord: the engine's folded search behind a rule and the option bits.
#include "replace/support/find_word_reference.h"

#include <string>

#include "platform/ascii.h"
#include "replace/find_word.h"
#include "replace/replace_request.h"

namespace lyr::replace::testing {

int32_t FindWord(std::string_view text, const ReplaceRule& rule, uint32_t options, size_t from) {
  // An empty word is reported as not found before any search starts.
  if (rule.length1 == 0) return -1;
  const bool wholeWord = (options & kReplaceWholeWord) != 0;
  if ((options & kReplaceIgnoreCase) == 0)
    return FindFolded(text, from, std::string_view(rule.word1, rule.length1), wholeWord);
  // The copy has the length of the text and folding keeps each byte in its place, so an offset
  // found in the copy is valid in the original.
  std::string folded(text.size(), '\0');
  platform::AsciiLowerCopy(text, folded.data());
  return FindFolded(folded, from, std::string_view(rule.folded1, rule.length1), wholeWord);
}

}  // namespace lyr::replace::testing
