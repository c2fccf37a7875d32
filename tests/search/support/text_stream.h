// Test helper: the reference text search of one file, read line by line.
#pragma once

#include <cstdio>

#include "search/search_state.h"

namespace lyr::search::testing {

// The same search as SearchTextFile, reading `file` one whole line at a time (getline) and
// testing each line with MatchLine and the link. Slower; checks the block search.
bool SearchTextStream(SearchState* state, std::FILE* file, const char* path);

}  // namespace lyr::search::testing
