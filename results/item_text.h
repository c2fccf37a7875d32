// The line of a line item's text as the modify dialog edits it and the update writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::results {

// The most bytes of a line item's text the modify dialog holds: the label, ": " and the line.
constexpr std::size_t kModifyTextLimit = 1023;

// Whether the line item `itemText`, made by the printer for the line text `line`, can be edited
// in the modify dialog and written back by Update without changing a byte the user did not
// edit: the item holds the whole line (nothing cut), within kModifyTextLimit bytes, and the line
// has no zero byte (which the item shows as a substitute).
bool IsLineEditable(std::string_view itemText, std::string_view line);

// The data of a line item: its line number (from 1), negative when the line cannot be edited.
constexpr int64_t LineItemData(int64_t number, bool editable) {
  return editable ? number : -number;
}
constexpr int64_t LineNumberOfData(int64_t data) { return data < 0 ? -data : data; }
constexpr bool IsEditableData(int64_t data) { return data > 0; }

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
                         std::size_t limit = kModifyTextLimit);

// The line of a line item as the update writes it: the text after its first ": ".
std::string_view LineOfItem(std::string_view itemText);

}  // namespace lyr::results
