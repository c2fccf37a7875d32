// The narrow sink through which a replace run reports: title, status text, log lines, messages,
// and the files and directories it could not process.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/message_codes.h"

namespace lyr::replace {

// Message box styles and answers a run uses (the values the ports share).
using platform::kIdCancel;
using platform::kIdOk;
using platform::kMbIconError;
using platform::kMbIconWarning;
using platform::kMbOk;
using platform::kMbOkCancel;

// Receives the events of one run on the run's thread (and the script check's message on the
// caller's). Only logLine() must be written; the others default to doing nothing (messageBox
// answers OK). A call that returns false asks the run to stop: it ends after the file being
// processed, like a user stop. A sink that forwards to another thread must have carried a call
// out (or dropped it) before it returns.
class ReplaceSink {
 public:
  virtual ~ReplaceSink() = default;

  // Appends one line at the end of the run's log.
  virtual bool logLine(std::string_view line) = 0;
  // The replace window's title.
  virtual bool setTitle(std::string_view /*text*/) { return true; }
  // Overwrites the status text.
  virtual bool setStatusText(std::string_view /*text*/) { return true; }
  // Shows a message box with `style` (kMb... bits) and returns the answer (kIdOk, kIdCancel).
  virtual int messageBox(std::string_view /*text*/, std::string_view /*caption*/,
                         uint32_t /*style*/) {
    return kIdOk;
  }
  // A selected file the run could not read or rewrite: its path and why (an errno value of the
  // generic category, or a platform::RewriteError). The file keeps its name and content; the log
  // lines "   unable to process" and "   PATH: REASON" follow this call.
  virtual bool fileFailed(std::string_view /*path*/, std::error_code /*reason*/) { return true; }
  // A directory the run could not list: its path (ending with the separator) and why. For the
  // base directory the run ends after this call with the status of that failure (DirNotFound,
  // NoMemory or DirError); for a subdirectory the log lines "   unable to process" and
  // "   PATH: REASON" follow, and the run goes on.
  virtual bool directoryFailed(std::string_view /*directory*/, std::error_code /*reason*/) {
    return true;
  }
  // A preview run (PreviewMode::Preview) would change the file `path`, whose content is `oldText`,
  // into `newText` by `changes` changes; the texts live only during the call. No log lines
  // follow for it.
  virtual bool filePreview(std::string_view /*path*/, std::string_view /*oldText*/,
                           std::string_view /*newText*/, uint32_t /*changes*/) {
    return true;
  }
};

}  // namespace lyr::replace
