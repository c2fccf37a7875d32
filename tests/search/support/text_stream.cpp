// Test helper: the reference text search of one file, read line by line.
#include "search/support/text_stream.h"

#include <sys/types.h>

#include <cstdlib>

#include "search/search_run.h"
#include "search/text_line.h"

namespace lyr::search::testing {

bool SearchTextStream(SearchState* state, std::FILE* file, const char* path) {
  FileMatches matches(state, path);
  char* line = nullptr;
  size_t capacity = 0;
  int32_t number = 0;
  bool go = true;
  for (ssize_t got; go && (got = ::getline(&line, &capacity, file)) > 0;)
    go = matches.test(line, LineTextLength(line, static_cast<size_t>(got)), ++number);
  std::free(line);
  return go && matches.finish();
}

}  // namespace lyr::search::testing
