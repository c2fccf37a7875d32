// Reading a file path, a line number and an edit back out of the texts of results-tree items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::results {

// The file of a file item's text: the text without its final ", N ligne(s)." or
// ", N occurence(s)." suffix, or the whole text while the file is still being searched (no
// suffix yet). A comma inside the path is kept.
std::string ItemFileName(std::string_view itemText);

// True when a file item's text carries its final count suffix, that is the search of that file
// has ended.
bool HasFinalCount(std::string_view itemText);

// The line number an update replaces: the decimal number that starts at the first decimal digit
// of the text; -1 when the text holds no digit.
int64_t UpdateLineNumber(std::string_view itemText);

// The line number the editor scrolls to: the number after the first five characters (the length
// of "ligne"), leading blanks skipped; 0 when there is no number there.
int64_t EditorLineNumber(std::string_view itemText);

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
