// Finding a rule's word in a line: plain bytes, ignore case, whole word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "replace/script.h"

namespace lyr::replace {

// The offset of the first acceptable occurrence of rule.word1 in `text` at or after `from`, or -1.
// kReplaceIgnoreCase: ASCII letters compare without case. kReplaceWholeWord: the byte before the
// occurrence (the real one, also when `from` is inside the text) and the byte after it are not word
// characters (kit::IsWordChar); the start and the end of `text` count as non-word bytes. Zero bytes
// are ordinary bytes.
int32_t FindWord(std::string_view text, const ReplaceRule& rule, uint32_t options, size_t from = 0);

// The same search on a text whose letters are already folded as `word` is (both lower-cased for
// ignore case, both as they are otherwise). `word` must not be empty.
int32_t FindFolded(std::string_view text, size_t from, std::string_view word, bool wholeWord);

}  // namespace lyr::replace
