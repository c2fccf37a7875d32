// The sink through which a replace run (or an undo) reports: structured events, no texts.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

#include "replace/run_outcome.h"

namespace lyr::replace {

// The start of a run.
struct RunStart {
  RunKind kind = RunKind::Replace;
  std::string_view directory;  // the base directory (ending with the separator); an undo: the
                               // directory of the run it undoes
  std::string_view mask;       // the file mask (empty: every file; an undo has none)
};

// Receives the events of one run on the run's thread, in walk order: runStarted first, then per
// file fileStarted and its outcome (fileChanged, fileFailed, filePreview, filePutBack or
// fileLeftAlone, or none when it needed no change), with backupSkipped and directoryFailed where
// the walk met them (an undo's journalFault before its files), and runEnded last. Only runEnded()
// must be written; the others default to going on. An event that returns false asks the run to
// stop: it ends after the files being processed, like a user stop. A sink that forwards to another
// thread must have carried a call out (or dropped it) before it returns; the texts passed live only
// during the call. A run reports the texts of nothing: they are formed from these events
// (replace/run_texts.h).
class ReplaceSink {
 public:
  virtual ~ReplaceSink() = default;

  virtual bool runStarted(const RunStart& /*start*/) { return true; }
  // The run goes on without a journal, so it can't be undone: why it could not be begun.
  virtual bool journalFailed(std::error_code /*reason*/) { return true; }
  // A selected file is about to be processed (its directory and name).
  virtual bool fileStarted(std::string_view /*path*/) { return true; }
  // The file was rewritten with `changes` changes.
  virtual bool fileChanged(std::string_view /*path*/, uint32_t /*changes*/) { return true; }
  // A selected file the run could not read, rewrite or put back: its path and why (an errno
  // value of the generic category, or a platform::RewriteError or PreviewError). The file keeps
  // its name and content. A file rewritten whose new name could not be made durable comes as
  // fileChanged and then fileFailed.
  virtual bool fileFailed(std::string_view /*path*/, std::error_code /*reason*/) { return true; }
  // A subdirectory the run could not list (its path ends with the separator) and why; the run
  // goes on without it. (A base directory that can't be listed ends the run: see RunOutcome.)
  virtual bool directoryFailed(std::string_view /*directory*/, std::error_code /*reason*/) {
    return true;
  }
  // With backups on, a selected NAME.bak file is a backup and is left alone.
  virtual bool backupSkipped(std::string_view /*path*/) { return true; }
  // A preview would change the file `path`, whose content is `oldText`, into `newText` by
  // `changes` changes.
  virtual bool filePreview(std::string_view /*path*/, std::string_view /*oldText*/,
                           std::string_view /*newText*/, uint32_t /*changes*/) {
    return true;
  }
  // An undo put the old content of `path` back.
  virtual bool filePutBack(std::string_view /*path*/) { return true; }
  // An undo left `path` as it is, for `reason` (an UndoError, replace/undo.h): it changed after
  // the run (or was removed), it or a directory on its way is now a symbolic link (`path` is
  // then the link), or the journal's copy of its old content fails its check.
  virtual bool fileLeftAlone(std::string_view /*path*/, std::error_code /*reason*/) { return true; }
  // An undo met a fault of the journal `journal` (a record that can't be read, or a journal
  // without its end), told by `fault`; what such a record said is not undone.
  virtual bool journalFault(std::string_view /*journal*/, std::string_view /*fault*/) {
    return true;
  }
  // The run has ended; nothing follows.
  virtual void runEnded(const RunOutcome& outcome) = 0;
};

}  // namespace lyr::replace
