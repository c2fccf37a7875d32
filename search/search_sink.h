// The sink through which a search run reports what happens, as structured events (the run and
// its list, each file and its matches, each failure, the end), and the failure policy that
// answers a file that cannot be opened. What the user reads is formed by the front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "search/search_query.h"

namespace lyr::search {

// What a file's count counts: its matching lines (text mode) or its occurrences (binary mode).
enum class MatchUnit : uint8_t { kLines, kOccurrences };

// What a run counted: the listed files, the files with a match, the matches (lines, or
// occurrences in binary mode), and the links out of the base directory the walk did not follow.
struct SearchCounts {
  int32_t fileCount = 0;
  int32_t matchFileCount = 0;
  int32_t matchCount = 0;
  int32_t skippedLinks = 0;
};

// How a run ended.
enum class RunEnd : uint8_t {
  kCompleted,   // every listed file was searched (or skipped)
  kHalted,      // the user's Stop, or the failure policy's kStop: later files were not searched
  kAbandoned,   // the results are no longer wanted (a window closing, a sink that said stop)
  kNoMemory,    // the run's buffers could not be allocated: nothing was listed or searched
  kNoListFile,  // the temporary list of files could not be made: nothing was searched
};

// How much of a long line's text a run holds for its sink (LongLine::head): more than any item
// of a results tree shows.
constexpr size_t kLongLineHead = 4096;

// A matching line that the run did not hold whole (longer than its window) and whose text is
// longer than kLongLineHead bytes: its first bytes, where it starts in the input, the length of
// its text, and a way to read any of its text again while the event that gives it lasts.
class LongLine {
 public:
  std::string_view head;  // the first kLongLineHead bytes of its text
  uint64_t offset = 0;    // where the line starts in the input
  uint64_t length = 0;    // the length of its text (without its trailing bytes below 32)

  // Reads the `size` bytes of its text that begin at byte `at` (at + size <= length) into `to`.
  // False when they cannot be had (a read error, an input that changed or shrank since, text
  // that could not be kept for a pipe) and ever after for this line: the run then names the file
  // (SearchSink::fileReadFailed) when the event is over.
  bool read(uint64_t at, char* to, size_t size) const {
    if (!failure_) failure_ = readAt(at, to, size);
    return !failure_;
  }
  // Why a read failed; none when every read succeeded.
  std::error_code failure() const { return failure_; }

 protected:
  ~LongLine() = default;
  virtual std::error_code readAt(uint64_t at, char* to, size_t size) const = 0;

 private:
  mutable std::error_code failure_;
};

// Prints matching lines as a sink would print them, on a thread of its own: each thread that
// prints has its own printer.
class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  // Appends to `out` the printed text of the matching line `number` (as lineMatched() has it)
  // of the file at `path`.
  virtual void print(std::string_view path, int32_t number, std::string_view text,
                     std::string& out) = 0;
  // The printed text of a long matching line (as longLineMatched() has it), given to `piece` in
  // parts, in order, each of a bounded size; false as soon as `piece` returns false. A line that
  // cannot be read to its end is printed as far as it could be read, and its printed text ends
  // as a line's does. By default the text printed is print()'s of the line's head.
  virtual bool printLong(std::string_view path, int32_t number, const LongLine& line,
                         const std::function<bool(std::string_view)>& piece) {
    std::string out;
    print(path, number, line.head, out);
    return piece(out);
  }
};

// Receives every event of one run, on the run's thread, in this order: runStarted; for a tree
// listStarted, then as the walk goes directoryEntries, directoryFailed, pathTooLong,
// linkSkipped and filesListed (any number as the list grows, then one complete); per listed file,
// in list order, fileFailed, or fileStarted and, when the file has matches, fileFound, its lines
// (or offsets) in file order and fileEnded (with fileReadFailed among them when it could not be
// read whole); last runEnded. The walk's events come before the files' on one thread; a run on
// several threads searches while the walk lists, and passes the walk's events on between files.
// A run whose buffers cannot be allocated reports runEnded(kNoMemory) alone; an abandoned one
// leaves out what it had not reached.
//
// Only lineMatched() must be written; the other operations default to doing nothing (result
// events go on). A result event that returns false ends the run at once (kAbandoned). A sink
// that forwards to another thread must have carried a call out (or dropped it) before it
// returns; the texts passed live only during the call.
class SearchSink {
 public:
  virtual ~SearchSink() = default;

  // ---- The run ----
  // The run begins: `query` as it is searched (a binary search without its whole-word bits; the
  // search of one input names it as baseDir). The query lives only during the call.
  virtual void runStarted(const SearchQuery& /*query*/) {}
  // The walk of the base directory begins.
  virtual void listStarted() {}
  // The walk met `count` more directory entries ("." and ".." included wherever the platform
  // lists them), entered or not: the measure of the walk's progress.
  virtual void directoryEntries(int32_t /*count*/) {}
  // `count` files are listed so far; `complete` once the list is whole (count is then final).
  virtual void filesListed(int32_t /*count*/, bool /*complete*/) {}
  // A listed file has been opened and is searched now: `started` files so far, this one
  // included (files that could not be opened are not counted).
  virtual void fileStarted(std::string_view /*path*/, int32_t /*started*/) {}

  // ---- Results ----
  // The first match of a file: its path as listed.
  virtual bool fileFound(std::string_view /*path*/) { return true; }
  // A matching line of that file: its number (from 1, as `grep -n` counts lines) and its whole
  // text, without its trailing bytes below 32 (zero bytes inside it stay). A line longer than
  // what the run holds at once comes as longLineMatched() instead, unless its text has at most
  // kLongLineHead bytes.
  virtual bool lineMatched(int32_t number, std::string_view text) = 0;
  // A matching line too long to be held (see LongLine); by default lineMatched() with its head,
  // which is all that a sink showing a line cut to less than kLongLineHead bytes needs.
  virtual bool longLineMatched(int32_t number, const LongLine& line) {
    return lineMatched(number, line.head);
  }
  // Whether the sink reads long lines beyond their heads (LongLine::read). Only for such a sink
  // does a run keep the long lines of an input it cannot read again (a pipe) in a temporary file
  // while it searches them.
  virtual bool readsLongLines() const { return false; }
  // A printer of matching lines as this sink prints them, for a thread of the run that is not
  // the run's own; null (the default) when the sink prints none. Given one, a run may give the
  // sink printedLines() in place of lineMatched(). Asked on the run's thread, once for each
  // thread that prints.
  virtual std::unique_ptr<LinePrinter> linePrinter() const { return nullptr; }
  // `count` matching lines of the current file, in file order, as its linePrinter() prints them.
  virtual bool printedLines(std::string_view /*text*/, int32_t /*count*/) { return true; }
  // An occurrence of word 1 in a binary search, at byte `offset` of the file.
  virtual bool offsetMatched(uint64_t /*offset*/) { return true; }
  // The file's last match has been reported: `count` lines or occurrences in all.
  virtual bool fileEnded(std::string_view /*path*/, int32_t /*count*/, MatchUnit /*unit*/) {
    return true;
  }

  // ---- Failures ----
  // A listed file that could not be opened, and why; the run then asks its failure policy
  // (unless it answered kSkipAll before).
  virtual void fileFailed(std::string_view /*path*/, std::error_code /*reason*/) {}
  // The file being searched could not be read to its end (a read error, or memory that could
  // not be had for it: its results so far stand, the rest was not searched), or a long line of
  // it could not be read again for its printer (LongLine::read); and why. Comes after the
  // results reported before it, before the file's end.
  virtual void fileReadFailed(std::string_view /*path*/, std::error_code /*reason*/) {}
  // A directory of the walk that could not be listed (its path ends with '/'), and why; the walk
  // goes on without it.
  virtual void directoryFailed(std::string_view /*path*/, std::error_code /*reason*/) {}
  // The subdirectory `name` of `directory` (ending with '/') is not entered: its path would
  // reach kPathSize characters.
  virtual void pathTooLong(std::string_view /*directory*/, std::string_view /*name*/) {}
  // A link of the walk (its path) to a directory or a file outside the base directory, not
  // followed since the query does not follow links out (kFollowLinks).
  virtual void linkSkipped(std::string_view /*path*/) {}

  // ---- The end ----
  // The run has ended, as `end` says, with these counts.
  virtual void runEnded(RunEnd /*end*/, const SearchCounts& /*counts*/) {}
};

// The answer to a listed file that cannot be opened.
enum class FailureAnswer : uint8_t {
  kSkip,     // go on with the next file
  kSkipAll,  // go on, and skip every later such file without asking
  kStop,     // end the search of the list as the user's Stop does (RunEnd::kHalted)
};

// What the front end says when a listed file cannot be opened; asked on the run's thread, after
// the sink's fileFailed(). A run without one skips every such file.
class FailurePolicy {
 public:
  virtual ~FailurePolicy() = default;
  virtual FailureAnswer unopened(std::string_view path, std::error_code reason) = 0;
};

}  // namespace lyr::search
