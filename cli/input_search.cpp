// The search of one input given by itself: a file named on the command line, or standard input.
#include "cli/input_search.h"

#include <memory>
#include <new>

#include "search/binary_search.h"
#include "search/search_state.h"

namespace lyr::cli {

using namespace lyr::search;

SearchCounts SearchInput(const SearchQuery& query, int fd, const char* path, SearchSink& sink,
                         StopToken& stop) {
  stop.forgetStop();
  SearchState state;
  state.query = query;
  state.sink = &sink;
  state.stop = &stop;
  SearchQuery& q = state.query;
  const bool binary = (q.flags & kBinary) != 0;
  std::unique_ptr<char[]> binaryBlock;
  WordFinder binaryFinder;
  TextSearch text;
  if (binary) {
    q.flags &= ~uint32_t{kWholeWord};
    binaryBlock.reset(new (std::nothrow) char[kBinaryBlockSize]);
  }
  PrepareMatching(&state);
  if (binary) binaryFinder.prepareBytes(&state);
  if (binary ? !binaryBlock : !text.prepare(&state)) {
    sink.setStatusText("NOT_ENOUGH MEMORY");
    sink.focusTree();
    return {};
  }

  // The header names the input where a tree's names its base directory.
  SearchQuery shown = q;
  CopyText(shown.baseDir, sizeof shown.baseDir, path);
  char buffer[kTextBufferSize];
  sink.setCaption(FormatSearchHeader(shown, buffer, sizeof buffer));
  state.fileCount = 1;
  sink.setProgressRange(0, 1);
  if (stop.value() == kGoOn) {
    const bool go = binary ? SearchBinaryFile(&state, fd, path, binaryBlock.get(), &binaryFinder)
                           : SearchTextFile(&state, fd, path, text);
    if (!go || stop.value() == kAbandon) return {1, state.matchFileCount, state.matchCount};
  }
  if (stop.value() == kAbandon) return {1, state.matchFileCount, state.matchCount};
  sink.setStatusText(FormatEndText(q, stop.value() != kGoOn, state.matchCount, state.matchFileCount,
                                   state.fileCount, sink.statusNote(), buffer, sizeof buffer));
  sink.focusTree();
  return {state.fileCount, state.matchFileCount, state.matchCount};
}

}  // namespace lyr::cli
