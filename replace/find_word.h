// Finding a rule's word in a line: plain bytes, ignore case, whole word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lyr::replace {

// The offset of the first acceptable occurrence of `word` (not empty) in `text` at or after `from`,
// or -1; the letters of both are already folded alike (both lower-cased for ignore case, both as
// they are otherwise). wholeWord: the byte before the occurrence (the real one, also when `from`
// is inside the text) and the byte after it are not word characters (kit::IsWordChar); the start
// and the end of `text` count as non-word bytes. Zero bytes are ordinary bytes.
int64_t FindFolded(std::string_view text, size_t from, std::string_view word, bool wholeWord);

}  // namespace lyr::replace
