// The search of one input given by itself: a file named on the command line, or standard input.
#include "cli/input_search.h"

#include <sys/stat.h>

#include "search/search_pool.h"
#include "search/search_run.h"
#include "search/search_state.h"

namespace lyr::cli {

using namespace lyr::search;

SearchCounts SearchInput(const SearchQuery& query, int fd, const char* path, SearchSink& sink,
                         StopToken& stop, int threads) {
  stop.forgetStop();
  PreparedSearch run;
  if (!run.prepare(query, sink, stop)) return {};
  SearchState& state = run.state;
  const SearchQuery& q = state.query;

  // The header names the input where a tree's names its base directory.
  SearchQuery shown = q;
  CopyText(shown.baseDir, sizeof shown.baseDir, path);
  char buffer[kTextBufferSize];
  sink.setCaption(FormatSearchHeader(shown, buffer, sizeof buffer));
  state.fileCount = 1;
  sink.setProgressRange(0, 1);
  if (stop.value() == kGoOn) {
    // A regular file is known by its size (a large one is searched in parts).
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const uint64_t size = regular ? static_cast<uint64_t>(st.st_size) : 0;
    const bool go = threads > 1 && size >= kSplitFrom && !run.binary()
                        ? SearchTextFileInParts(&state, fd, path, size, threads, &stop)
                        : run.searchFile(fd, path);
    if (!go || stop.value() == kAbandon) return {1, state.matchFileCount, state.matchCount};
  }
  if (stop.value() == kAbandon) return {1, state.matchFileCount, state.matchCount};
  sink.setStatusText(FormatEndText(q, stop.value() != kGoOn, state.matchCount, state.matchFileCount,
                                   state.fileCount, sink.statusNote(), buffer, sizeof buffer));
  sink.focusTree();
  return {state.fileCount, state.matchFileCount, state.matchCount};
}

}  // namespace lyr::cli
