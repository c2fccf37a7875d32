// What one searched file reports.
#include "search/file_items.h"

namespace lyr::search {

// Turns the matches of one file into sink calls and run totals: the first match announces the
// file, and a false from the sink travels back to the caller as the order to stop.
bool FileItems::begin() {
  if (count_++ == 0) {
    ++state_->matchFileCount;
    if (!state_->sink->fileFound(path_)) return false;
  }
  ++state_->matchCount;
  return true;
}

bool FileItems::addLine(int32_t number, std::string_view text) {
  return begin() && state_->sink->lineMatched(number, text);
}

bool FileItems::addLongLine(int32_t number, const LongLine& line) {
  if (line.length <= line.head.size()) return addLine(number, line.head.substr(0, line.length));
  if (!begin()) return false;
  const bool go = state_->sink->longLineMatched(number, line);
  // Reported after the sink has had the line, and without changing its answer.
  if (line.failure()) state_->sink->fileReadFailed(path_, line.failure());
  return go;
}

bool FileItems::addOffset(uint64_t offset) {
  return begin() && state_->sink->offsetMatched(offset);
}

bool FileItems::finish() {
  if (count_ == 0) return true;
  return state_->sink->fileEnded(path_, count_, unit_);
}

}  // namespace lyr::search
