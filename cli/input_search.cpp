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

  // The run names the input where a tree's names its base directory.
  SearchQuery shown = state.query;
  shown.baseDir = path;
  sink.runStarted(shown);
  state.fileCount = 1;
  sink.filesListed(1, true);
  bool abandoned = false;
  if (stop.value() == kGoOn) {
    sink.fileStarted(path, 1);
    // A regular file is known by its size (a large one is searched in parts).
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const uint64_t size = regular ? static_cast<uint64_t>(st.st_size) : 0;
    const bool go = threads > 1 && size >= kSplitFrom && !run.binary()
                        ? SearchTextFileInParts(&state, fd, path, size, threads, &stop)
                        : run.searchFile(fd, path);
    abandoned = !go;
  }
  const SearchCounts counts{state.fileCount, state.matchFileCount, state.matchCount};
  RunEnd end = RunEnd::kCompleted;
  if (abandoned || stop.value() == kAbandon)
    end = RunEnd::kAbandoned;
  else if (stop.value() != kGoOn)
    end = RunEnd::kHalted;
  sink.runEnded(end, counts);
  return counts;
}

}  // namespace lyr::cli
