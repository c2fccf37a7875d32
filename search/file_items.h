// The items of one searched file: the file item, added at its first match, and an item a match.
#pragma once

#include <cstdint>

#include "search/search_request.h"
#include "search/search_sink.h"

namespace lyr::search {

class FileItems {
 public:
  // `path` must outlive the object.
  FileItems(SearchRequest* request, const char* path) : request_(request), path_(path) {}

  // Adds the file item first when this is the file's first match (counting the file in
  // matchFileCount), then the match's item under it (counting it in matchCount). False when the
  // sink refused an item: the run must stop.
  bool add(const char* text);
  // After the file's last match: sets the file item's text from `format`, which takes the path
  // and the count ("%s, %i ligne(s)."). Nothing when the file had no match.
  void finish(const char* format);

 private:
  SearchRequest* request_;
  const char* path_;
  ItemId item_ = kNoItem;
  int32_t count_ = 0;
};

}  // namespace lyr::search
