// The line of a line item's text as the modify dialog edits it and the update writes it.
#include "results/item_text.h"

#include <algorithm>
#include <cstring>

namespace lyr::results {

// Decides whether a line item may be edited, splits it into label and line for the dialog, joins
// it again after the edit and extracts the line to write back. The label ends at the first colon,
// so later colons belong to the line.
bool IsLineEditable(std::string_view itemText, std::string_view line) {
  if (itemText.size() > kModifyTextLimit || itemText.size() < line.size()) return false;
  return std::memchr(line.data(), '\0', line.size()) == nullptr;
}

LineItemParts SplitLineItem(std::string_view itemText) {
  const std::size_t colon = itemText.find(':');
  if (colon == std::string_view::npos) return {std::string(itemText), std::string()};
  // For "12: abc" the line starts at 4. For "12:" the minimum gives 3 and an empty line, where
  // substr(4) would throw.
  const std::size_t lineStart = std::min(itemText.size(), colon + 2);
  return {std::string(itemText.substr(0, colon)), std::string(itemText.substr(lineStart))};
}

std::string JoinLineItem(std::string_view itemText, std::string_view newLine, std::size_t limit) {
  const std::size_t colon = itemText.find(':');
  std::string text;
  if (colon == std::string_view::npos) {
    text.assign(itemText);
    text += ": ";
  } else {
    text.assign(itemText.substr(0, colon));
    text += ": ";
  }
  text += newLine;
  // The cut falls on the end of the new line: with label "12" and limit 1023, 1019 bytes of it
  // fit.
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string_view LineOfItem(std::string_view itemText) {
  const std::size_t sep = itemText.find(": ");
  if (sep == std::string_view::npos) return {};
  return itemText.substr(sep + 2);
}

}  // namespace lyr::results
