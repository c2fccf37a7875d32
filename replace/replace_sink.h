// The narrow sink through which a replace run reports: title, status text, log lines, and the
// files and directories it could not process.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

namespace lyr::replace {

// Receives the events of one run on the run's thread. Only logLine() must be written; the others
// default to doing nothing. A call that returns false asks the run to stop: it ends after the file being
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
