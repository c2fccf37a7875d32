// The items of one searched file.
#include "search/file_items.h"

#include <cstdio>

#include "search/file_list.h"

namespace lyr::search {

bool FileItems::add(const char* text) {
  SearchSink& sink = *request_->sink;
  if (count_ == 0) {
    ++request_->matchFileCount;
    item_ = sink.addItem(kNoItem, path_, true);
    if (item_ == kNoItem) return false;
  }
  ++count_;
  ++request_->matchCount;
  return sink.addItem(item_, text, false) != kNoItem;
}

void FileItems::finish(const char* format) {
  if (count_ == 0) return;
  char text[kListedPathSize + 64];
  std::snprintf(text, sizeof text, format, path_, count_);
  request_->sink->setItemText(item_, text);
}

}  // namespace lyr::search
