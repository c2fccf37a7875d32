// The search of the listed files by a pool of worker threads, reported in list order.
#pragma once

#include <cstdint>

#include "search/search_sink.h"
#include "search/search_state.h"

namespace lyr::search {

// Walks `directory` as BuildFileList does (on a thread of its own, with helpers that list the
// directories ahead; state->fileCount set at the end) while `threads` worker threads search the
// files already listed, each with its own block buffer and prefilter and a copy of the prepared
// state. The sink (state->sink) is called on the caller's thread only, and gets the results the
// single-threaded loop of RunSearch gives for the same files, in the same order: per file
// fileStarted() and then its results, or for a file that cannot be opened SkipUnopened() (a stop
// ends the search of the list; the walk goes on to count it); what the walk reports
// (directoryFailed(), pathTooLong(), linkSkipped()) comes on the caller's thread too, between
// files. The workers' results are put back in list order by the ordered delivery
// (platform/ordered_delivery.h): the file being searched first streams its results, the files
// searched after it come in batches, so filesListed() grows with the list (no directoryEntries()
// for the walk's entries) and ends complete, with the number of listed files. At most a window of
// 1,024 files per thread (65,536 in all) is listed ahead of the file being reported, and those
// after it hold at most 24 MB of results together (their workers wait), so memory does not grow
// with the results or the list. A sink with a linePrinter() gets its lines printed by the
// workers. Honours state->stop as the single-threaded loop does: kStop before the next file is
// reported (the walk still ends the list), kAbandon within a block of the workers and of the
// walk. A large file (kSplitFrom or more, in text mode) is searched by SearchTextFileInParts.
// Adds the reported files and matches to matchFileCount and matchCount, and the walk's links not
// followed to skippedLinks. Returns false when the run must end at once (abandoned, or a sink
// that said stop). With fewer threads to be had than asked for, it searches with those; when not
// a single worker or the walk's thread can be started, it reports nothing and `started` comes
// back false.
bool SearchTreeInPool(SearchState* state, const char* directory, int threads, bool& started);

// Searches the regular text file of `size` bytes open at `fd` (named `path`) as SearchTextFile
// does, in parts split at line feeds (at least 4 MB each, at most `threads` of them), each searched
// on a thread of its own (fewer when no more can be had; on the calling thread when none can):
// their lines are reported to state->sink on the calling thread in file order, numbered in the
// whole file, a long line read again from the file, and counted in matchFileCount and
// matchCount. The parts' threads honour `stop` (abandoned: they end within a block). A part that
// cannot be read to its end, or has no memory for its buffers, is named (fileReadFailed) and ends
// the file there. Returns false when the run must stop at once.
bool SearchTextFileInParts(SearchState* state, int fd, const char* path, uint64_t size,
                           int threads, const StopToken* stop);
// The size from which a run on several threads searches a text file in parts.
constexpr uint64_t kSplitFrom = uint64_t{16} << 20;

// Shared by both loops of the run.
// Opens a listed file for reading; -1 (errno set) when it cannot be opened. Anything but a
// regular file (a pipe, a device) is opened without waiting and then read as empty. `size`, when
// given, gets a regular file's size.
int OpenListed(const char* path, bool& regular, uint64_t* size = nullptr);
// Reports a file that could not be opened (`error`, an errno value) to state.sink and asks
// state.policy what to do (unless it answered kSkipAll before); false when it says stop
// (state.halted is then set).
bool SkipUnopened(SearchState& state, const char* path, int error);

}  // namespace lyr::search
