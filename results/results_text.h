// The results text file of Print to file: caption, status, then every visible item.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "results/results_model.h"

namespace lyr::results {

// How much of each text goes into the file.
constexpr size_t kCaptionLimit = 1023;
constexpr size_t kStatusLimit = 1023;
constexpr size_t kItemTextLimit = 1020;

// The visible items of a results tree in display order, whatever holds them.
class ResultsWalk {
 public:
  virtual ~ResultsWalk() = default;
  // The next visible item: its text and whether it has a parent (a line or offset item).
  // False after the last one.
  virtual bool next(std::string_view& text, bool& hasParent) = 0;
};

// Writes, each line ended by '\n': the caption (at most kCaptionLimit bytes, up to a NUL), the
// status text (kStatusLimit), then per item its text (kItemTextLimit), flush left for a root
// item and after three blanks for an item with a parent; texts are written as they are.
// Returns false when a write failed (the stream's error state tells why).
bool WriteResultsText(std::FILE* out, std::string_view caption, std::string_view status,
                      ResultsWalk& walk);

// The walk of a ResultsModel in display order (children of expanded items only).
class ModelWalk : public ResultsWalk {
 public:
  explicit ModelWalk(const ResultsModel& model) : model_(model) {}
  bool next(std::string_view& text, bool& hasParent) override;

 private:
  const ResultsModel& model_;
  size_t root_ = 0;         // index of the next root item to show
  ItemId child_ = kNoItem;  // next child to show under the current root
};

}  // namespace lyr::results
