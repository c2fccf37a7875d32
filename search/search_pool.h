// The search of the listed files by a pool of worker threads, reported in list order.
#pragma once

#include <cstdint>

#include "search/search_sink.h"
#include "search/search_state.h"

namespace lyr::search {

// Walks `directory` as BuildFileList does (on the caller's thread, setting state->fileCount) while
// `threads` worker threads search the files already listed, each with its own block buffer and
// prefilter and a copy of the prepared state. The sink (state->sink) is called on the caller's
// thread only, and gets the results the single-threaded loop of RunSearch gives for the same
// files, in the same order: per file the "Processing" status and progress position and then its
// results, or for a file that cannot be opened fileFailed() and the skip question (Cancel ends the
// search of the list; the walk goes on to count it). Files are reported during the walk as soon as
// every file before them has been, so the progress range grows with the list (no progress steps
// for the walk's entries) and ends as the number of listed files. At most a window of 16 files per
// thread is searched ahead of the file being reported, and a file holds at most a few hand-over
// buffers of results ahead of the sink (its worker waits), so memory does not grow with the
// results; the listed paths are kept in memory. Honours state->stop as the single-threaded loop
// does: kStop before the next file is reported (the walk still ends the list), kAbandon within a
// block of the workers and within a few milliseconds of waiting. A large file (16 MB or more, in
// text mode) is searched in parts split at line feeds, each on a thread of its own, and its lines
// are merged in file order with their numbers in the whole file. Adds the reported files and
// matches to matchFileCount and matchCount. Returns false when the run must end at once
// (abandoned, or a sink that said stop).
bool SearchTreeInPool(SearchState* state, const char* directory, int threads);

// Shared by both loops of the run.
// Opens a listed file for reading; -1 (errno set) when it cannot be opened. Anything but a
// regular file (a pipe, a device) is opened without waiting and then read as empty. `size`, when
// given, gets a regular file's size.
int OpenListed(const char* path, bool& regular, uint64_t* size = nullptr);
// Reports a file that could not be opened (`error`, an errno value) and asks whether to skip
// it; false when the answer is Cancel.
bool SkipUnopened(SearchSink& sink, const char* path, int error);
// The "Processing" status text of a file and the progress at `position`.
void ShowProcessing(SearchSink& sink, const char* path, int position);

}  // namespace lyr::search
