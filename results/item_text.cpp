// Reading a file path, a line number and an edit back out of the texts of results-tree items.
#include "results/item_text.h"

#include <algorithm>

namespace lyr::results {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the final ", N ligne(s)." / ", N occurence(s)." suffix of `text`, 0 when none.
std::size_t CountSuffixLength(std::string_view text) {
  for (std::string_view words :
       {std::string_view(" ligne(s)."), std::string_view(" occurence(s).")}) {
    if (text.size() < words.size() || text.substr(text.size() - words.size()) != words) continue;
    std::size_t end = text.size() - words.size();
    std::size_t start = end;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    if (start == end) continue;
    if (start > 0 && text[start - 1] == '-') --start;
    if (start < 2 || text.substr(start - 2, 2) != ", ") continue;
    return text.size() - (start - 2);
  }
  return 0;
}

int64_t ReadNumber(std::string_view text, std::size_t pos) {
  int64_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > (INT64_MAX - 9) / 10) break;  // a number this long designates no line
  }
  return value;
}

}  // namespace

std::string ItemFileName(std::string_view itemText) {
  return std::string(itemText.substr(0, itemText.size() - CountSuffixLength(itemText)));
}

bool HasFinalCount(std::string_view itemText) { return CountSuffixLength(itemText) != 0; }

int64_t UpdateLineNumber(std::string_view itemText) {
  auto it = std::find_if(itemText.begin(), itemText.end(), IsDigit);
  if (it == itemText.end()) return -1;
  return ReadNumber(itemText, static_cast<std::size_t>(it - itemText.begin()));
}

int64_t EditorLineNumber(std::string_view itemText) {
  std::size_t pos = 5;
  if (pos >= itemText.size()) return 0;
  while (pos < itemText.size() && itemText[pos] == ' ') ++pos;
  return ReadNumber(itemText, pos);
}

LineItemParts SplitLineItem(std::string_view itemText) {
  const std::size_t colon = itemText.find(':');
  if (colon == std::string_view::npos) return {std::string(itemText), std::string()};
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
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string_view LineOfItem(std::string_view itemText) {
  const std::size_t sep = itemText.find(": ");
  if (sep == std::string_view::npos) return {};
  return itemText.substr(sep + 2);
}

}  // namespace lyr::results
