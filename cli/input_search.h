// The search of one input given by itself: a file named on the command line, or standard input.
#pragma once

#include "search/search_run.h"

namespace lyr::cli {

// Searches the input open for reading at descriptor `fd` (a file of any kind, read to its end)
// as RunSearch searches a listed file, under the name `path`, and reports to `sink` what RunSearch
// reports for a tree of that one file, without the walk: runStarted (the query naming `path` as
// its base directory), filesListed (1, complete), fileStarted, the file's results, runEnded. The
// masks do not apply. Honours `stop` as RunSearch does. When the buffers cannot be allocated,
// nothing is read (kNoMemory). With `threads` above 1, a large regular file is searched in parts
// on that many threads.
search::SearchCounts SearchInput(const search::SearchQuery& query, int fd, const char* path,
                                 search::SearchSink& sink, search::StopToken& stop,
                                 int threads = 1);

}  // namespace lyr::cli
