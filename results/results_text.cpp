// The results text file of Print to file, written from any walk of the visible items.
#include "results/results_text.h"

#include <cstring>

namespace lyr::results {

namespace {

// Writes a results list as plain text, one item per line, taking the items from a ResultsWalk so
// that the writer need not know what holds them. Every text passes through Cut, which ends it at
// the first NUL before applying the byte limit, and the first failed write ends the job.
std::string_view Cut(std::string_view text, size_t limit) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return text.substr(0, limit);
}

// Empty parts are skipped, so an empty text still gives a bare line end.
bool Line(std::FILE* out, std::string_view indent, std::string_view text) {
  if (!indent.empty() && std::fwrite(indent.data(), 1, indent.size(), out) != indent.size())
    return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  return std::fputc('\n', out) != EOF;
}

}  // namespace

bool WriteResultsText(std::FILE* out, std::string_view caption, std::string_view status,
                      ResultsWalk& walk) {
  if (!Line(out, {}, Cut(caption, kCaptionLimit))) return false;
  if (!Line(out, {}, Cut(status, kStatusLimit))) return false;
  std::string_view text;
  bool hasParent = false;
  while (walk.next(text, hasParent)) {
    if (!Line(out, hasParent ? "   " : "", Cut(text, kItemTextLimit))) return false;
  }
  return true;
}

bool ModelWalk::next(std::string_view& text, bool& hasParent) {
  if (child_ != kNoItem) {
    text = model_.text(child_);
    hasParent = true;
    child_ = model_.nextSibling(child_);
    return true;
  }
  if (root_ >= model_.rootCount()) return false;
  const ItemId root = model_.root(root_++);
  text = model_.text(root);
  hasParent = false;
  // A collapsed root leaves child_ at kNoItem, so the next call moves on to the next root; an
  // expanded one with two children yields root, child, child first.
  child_ = model_.expanded(root) ? model_.firstChild(root) : kNoItem;
  return true;
}

}  // namespace lyr::results
