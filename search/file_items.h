// What one searched file reports: the file at its first match, each match, and its end.
#pragma once

#include <cstdint>

#include "search/search_sink.h"
#include "search/search_state.h"

namespace lyr::search {

class FileItems {
 public:
  // `path` must outlive the object.
  FileItems(SearchState* state, const char* path, MatchUnit unit)
      : state_(state), path_(path), unit_(unit) {}

  // Reports the file first when this is its first match (counting it in matchFileCount), then
  // the line (or offset) of the match (counting it in matchCount). False when the sink said
  // stop: the run must end at once.
  bool addLine(int32_t number, std::string_view text);
  // A line too long to be held: as addLine() with its head when its text is no longer than
  // kLongLineHead bytes, else longLineMatched(); a read of it that failed is then named
  // (fileReadFailed).
  bool addLongLine(int32_t number, const LongLine& line);
  bool addOffset(uint64_t offset);
  // After the file's last match: reports its end with its count. Nothing when the file had no
  // match. False when the sink said stop.
  bool finish();

 private:
  bool begin();

  SearchState* state_;
  const char* path_;
  MatchUnit unit_;
  int32_t count_ = 0;
};

}  // namespace lyr::search
