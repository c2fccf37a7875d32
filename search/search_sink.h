// The sink through which a search run reports: structured results (a file, its matching lines
// or offsets, its end), and the caption, status, progress, message boxes and focus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/message_codes.h"

namespace lyr::search {

// Message box styles and answers a run uses (the values the ports share).
using platform::kIdCancel;
using platform::kIdOk;
using platform::kMbIconError;
using platform::kMbOk;
using platform::kMbOkCancel;

// What a file's count counts: its matching lines (text mode) or its occurrences (binary mode).
enum class MatchUnit : uint8_t { kLines, kOccurrences };

// Prints matching lines as a sink would print them, on a thread of its own: each thread that
// prints has its own printer.
class LinePrinter {
 public:
  virtual ~LinePrinter() = default;
  // Appends to `out` the printed text of the matching line `number` (as lineMatched() has it)
  // of the file at `path`.
  virtual void print(std::string_view path, int32_t number, std::string_view text,
                     std::string& out) = 0;
};

// Receives every event of one run, on the run's thread, in this order per file with matches:
// fileFound, then its lines (or offsets) in file order, then fileEnded. Only lineMatched() must
// be written; the other operations default to doing nothing (result events go on, messageBox
// answers OK). A result event that returns false ends the run at once, without an end text (the
// results are no longer wanted). A sink that forwards to another thread must have carried a call
// out (or dropped it) before it returns; the texts passed live only during the call.
class SearchSink {
 public:
  virtual ~SearchSink() = default;

  // The first match of a file: its path as listed.
  virtual bool fileFound(std::string_view /*path*/) { return true; }
  // A matching line of that file: its number (from 1, as `grep -n` counts lines) and its whole
  // text, of any length, without its trailing bytes below 32 (zero bytes inside it stay).
  virtual bool lineMatched(int32_t number, std::string_view text) = 0;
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

  // A listed file that could not be opened, and why; the run then asks through messageBox()
  // whether to skip it.
  virtual void fileFailed(std::string_view /*path*/, std::error_code /*reason*/) {}
  // A directory of the walk that could not be listed (its path ends with '/'), and why; the walk
  // goes on without it.
  virtual void directoryFailed(std::string_view /*path*/, std::error_code /*reason*/) {}
  // A link of the walk (its path) to a directory or a file outside the base directory, not
  // followed since the query does not follow links out (kFollowLinks).
  virtual void linkSkipped(std::string_view /*path*/) {}

  virtual void setCaption(std::string_view /*text*/) {}
  virtual void setStatusText(std::string_view /*text*/) {}
  virtual void setProgressRange(int /*low*/, int /*high*/) {}
  virtual void setProgressPosition(int /*position*/) {}
  virtual void stepProgress(int /*delta*/) {}
  // Shows a message box with `style` (kMb... bits) and returns the answer (kIdOk, kIdCancel).
  virtual int messageBox(std::string_view /*text*/, std::string_view /*caption*/,
                         uint32_t /*style*/) {
    return kIdOk;
  }
  // The run has ended: the keyboard focus may go to the results tree.
  virtual void focusTree() {}
  // A note the run puts into its "Processing" and end texts before their final '.' (empty, or
  // ", results altered" once the user deleted a result). Read once per file.
  virtual const char* statusNote() { return ""; }
};

}  // namespace lyr::search
