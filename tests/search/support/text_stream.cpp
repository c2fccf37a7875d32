// Test helper: the reference text search of one file, read line by line.
#include "search/support/text_stream.h"

#include <cstring>

#include "search/search_run.h"
#include "search/text_line.h"

namespace lyr::search::testing {

bool SearchTextStream(SearchState* state, std::FILE* file, const char* path) {
  FileMatches matches(state, path);
  char line[kLineSize];
  int32_t number = 0;
  while (ReadTextLine(line, sizeof line, file)) {
    if (!matches.test(line, std::strlen(line), ++number)) return false;
  }
  return matches.finish();
}

}  // namespace lyr::search::testing
