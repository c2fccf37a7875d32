// The line of a line item's text as the modify dialog edits it and the update writes it.
#pragma once

#include <string>
#include <string_view>

namespace lyr::results {

// The two halves of a line item as the modify dialog shows them: the label (the text before the
// first colon) and the line (the text from the second character after that colon).
struct LineItemParts {
  std::string label;
  std::string line;
};
LineItemParts SplitLineItem(std::string_view itemText);

// The item text after an edit: the old text up to and including the ": " after the label, then
// the new line, the whole cut to at most `limit` bytes.
std::string JoinLineItem(std::string_view itemText, std::string_view newLine,
                         std::size_t limit = 1023);

// The line of a line item as the update writes it: the text after its first ": ".
std::string_view LineOfItem(std::string_view itemText);

}  // namespace lyr::results
