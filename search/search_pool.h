// The search of the listed files by a pool of worker threads, reported in list order.
#pragma once

#include "search/search_sink.h"
#include "search/search_state.h"

namespace lyr::search {

// Searches the files of state->listFile (rewound; state->fileCount entries, read into memory
// first) on `threads` worker threads, each with its own block buffer and prefilter and a copy of
// the prepared state. The sink (state->sink) is called on the caller's thread only, and gets
// exactly what the single-threaded loop of RunSearch gives for the same files, in the same order:
// per file the "Processing" status and progress position and then its results, or for a file that
// cannot be opened fileFailed() and the skip question (Cancel ends the search of the list). At most
// a window of 16 files per thread is searched ahead of the file being reported, and a file holds at
// most a few hand-over buffers of results ahead of the sink (its worker waits), so memory does not
// grow with the results. Honours state->stop as the single-threaded loop does: kStop before the
// next file is reported, kAbandon within a block of the workers and within a few milliseconds of
// waiting. Adds the reported files and matches to matchFileCount and matchCount. Returns false when
// the run must end at once (abandoned, or a sink that said stop).
bool SearchListInPool(SearchState* state, int threads);

// Shared by both loops of the run.
// Opens a listed file for reading; -1 (errno set) when it cannot be opened. Anything but a
// regular file (a pipe, a device) is opened without waiting and then read as empty.
int OpenListed(const char* path, bool& regular);
// Reports a file that could not be opened (`error`, an errno value) and asks whether to skip
// it; false when the answer is Cancel.
bool SkipUnopened(SearchSink& sink, const char* path, int error);
// The "Processing" status text of a file and the progress at `position`.
void ShowProcessing(SearchSink& sink, const char* path, int position);

}  // namespace lyr::search
