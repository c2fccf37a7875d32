// The sink through which a search run reports: structured results (a file, its matching lines
// or offsets, its end), and the caption, status, progress, message boxes and focus.
#pragma once

#include <cstdint>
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
  // Whether this sink takes matching lines already printed (printedLines) in place of
  // lineMatched(); a run may give it either. Asked once per run.
  virtual bool takesPrintedLines() const { return false; }
  // `count` matching lines of the current file, in file order, as the results text prints them
  // (printer.h): each line item text after three blanks, cut as WriteItemLine cuts it, and '\n'.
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
