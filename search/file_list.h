// The list of matching files: the walk of the base directory into the state's list file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "search/search_state.h"

namespace lyr::search {

// A listed path: a directory path (at most 1023 characters) and a file name (at most 255).
constexpr size_t kListedPathSize = kPathSize + 256;

// Walks `directory` (ending with '/'; with the recurse bit, every subdirectory whose name does
// not begin with '.') in the platform's listing order, depth first, and appends to the
// state's listFile the path of every file whose name matches fileMask and not excludeMask
// (names compared without regard to case; an empty fileMask takes every file, an empty
// excludeMask leaves every file out) and is not a temporary of ours. Each entry is the path
// followed by a NUL byte, so that any byte of a file name survives the round trip. The walk
// stays inside the real path of `directory`: a link to a directory or a file outside it is not
// followed, but told to the sink (linkSkipped) and counted in the state's skippedLinks, unless
// the query has kFollowLinks; a link inside is followed (a linked file is listed under the link's
// path), and a directory reached twice through links is walked once, where it is reached first.
// Every directory entry ("." and ".." included) is told to the sink (directoryEntries); a
// subdirectory path that would reach 1024 characters is skipped and told (pathTooLong). A
// directory that cannot be listed adds nothing (directoryFailed). Returns the number of paths
// written.
int32_t BuildFileList(SearchState* state, const char* directory);

// Receives the listed paths of a walk as it goes, in place of the list file.
class ListedPathSink {
 public:
  virtual ~ListedPathSink() = default;
  // A listed file: its directory (ending with '/') and its name. False ends the walk.
  virtual bool listed(std::string_view directory, std::string_view name) = 0;
};

// The same walk, each listed path given to `to` as it is found, without directoryEntries() (the
// search that reads the list as it grows tells its own progress); with `listers` helper threads
// that list the directories ahead of it (tree_walk.h). Returns the number of paths.
int32_t BuildFileList(SearchState* state, const char* directory, ListedPathSink& to, int listers);

// Reads the next entry of a list file into `buffer` (kListedPathSize bytes). False at the end.
bool ReadListedPath(std::FILE* list, char* buffer, size_t size);

}  // namespace lyr::search
