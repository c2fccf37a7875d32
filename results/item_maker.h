// The line items of a search's reported lines, made on a few threads at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "search/printer.h"

namespace lyr::results {

// Lines (or offsets) of one file that follow one another, as the run reported them.
struct ReportedLines {
  struct Line {
    int64_t value = 0;  // the line number, or the offset
    uint32_t end = 0;   // where its text ends in `text`
    bool offset = false;
  };
  std::string text;  // the lines' texts one after the other
  std::vector<Line> lines;

  void addLine(int32_t number, std::string_view line) {
    text.append(line);
    lines.push_back({number, static_cast<uint32_t>(text.size()), false});
  }
  void addOffset(uint64_t offset) {
    lines.push_back({static_cast<int64_t>(offset), static_cast<uint32_t>(text.size()), true});
  }
  std::size_t size() const { return lines.size(); }
};

// Appends to `items` the item of each reported line in order: the printer's text of a line item
// (search::ItemTexts::line) with LineItemData of its number and of whether it can be edited, or
// the text of an offset item with no data. `texts` is the caller's own.
void MakeLineItems(const ReportedLines& reported, ui::ChildTexts& items, search::ItemTexts& texts);

// Makes the items of many runs of reported lines, each run on one thread, at most `threads` of
// them at once (the caller's among them; others are started at the first call with enough
// lines and end with stop() or the destructor). The items are the same whatever the threads.
// One caller at a time.
class ItemMaker {
 public:
  explicit ItemMaker(int threads);
  ~ItemMaker();
  ItemMaker(const ItemMaker&) = delete;
  ItemMaker& operator=(const ItemMaker&) = delete;

  // items[k] (made anew) holds the items of reported[k], for every k; returns once all are made.
  void make(const std::vector<ReportedLines>& reported, std::vector<ui::ChildTexts>& items);
  // Ends the helping threads. Not during make().
  void stop();

  // Fewer lines than this are made on the caller's thread alone.
  static constexpr std::size_t kSharedFrom = 2048;

 private:
  void help(uint64_t seen);             // a helper's loop; `seen`: the jobs announced before it
  void work(search::ItemTexts& texts);  // makes runs until none is left

  const int threads_;
  search::ItemTexts texts_;  // the caller's
  std::vector<std::thread> helpers_;
  std::mutex mutex_;  // guards what follows; held by no one while items are made
  std::condition_variable wake_, done_;
  const std::vector<ReportedLines>* reported_ = nullptr;  // the job (set before it is announced)
  std::vector<ui::ChildTexts>* items_ = nullptr;
  uint64_t job_ = 0;  // counts the jobs announced
  int busy_ = 0;      // helpers still at the job
  bool quit_ = false;
  std::atomic<std::size_t> next_{0};  // the next run to take
};

}  // namespace lyr::results
