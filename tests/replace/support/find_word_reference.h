// FindWord: a rule's word searched in a line with the request's options, for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "replace/script.h"

namespace lyr::replace::testing {

// The offset of the first acceptable occurrence of rule.word1 in `text` at or after `from`, or -1,
// as the engine finds it: kReplaceIgnoreCase folds the line's letters first, kReplaceWholeWord asks
// for word boundaries (see FindFolded).
int32_t FindWord(std::string_view text, const ReplaceRule& rule, uint32_t options, size_t from = 0);

}  // namespace lyr::replace::testing
