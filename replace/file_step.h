// The per-file step of every run: a selected file opened, checked, locked, then rewritten,
// previewed or left as it is.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "replace/file_work.h"
#include "replace/preview.h"
#include "replace/replace_engine.h"
#include "replace/run_state.h"

namespace lyr::replace {

// What the step made of one file, for the run to report (ReportFile, replace_run.h).
struct FileReport {
  std::string path;             // the file: its directory and name
  uint32_t changes = 0;         // above 0: the file was (or is about to be) rewritten with them
  std::error_code failure;      // the file could not be processed; it keeps its name and content
  std::error_code afterCommit;  // rewritten, but its new name could not be made durable
  std::shared_ptr<PreviewResult> preview;  // a preview or apply run's own outcome (preview.h)
  // The run's stop cut the file short: it stays untouched and is neither counted nor reported,
  // like a file never taken.
  bool stopped = false;
};

// The per-file step of every run, on any thread: reads the file `name` of `directory` (which ends
// with the separator) with `work`, locked against other rewrites of ours (one that holds it is
// waited for, and a file it replaced meanwhile is read anew), and rewrites it by the request's
// rules (RewriteOpenFile), or previews it (PreviewFile) in a preview or apply run. Fills
// `report` (path, and why the file can't be processed, or its changes, or its preview). Returns
// the pending rewrite when something changed and all went well, for the caller to commit (at
// once, or after syncing it with others); null otherwise: a file that needs no change is not
// touched at all (no temporary, dates and any older NAME.bak stay), nor is one that failed. A
// file with other hard links than its own NAME.bak is refused (HardLinked). Reads the stop value
// (a stop ends a wait for the lock, and a rewrite or preview between blocks and lines: the file
// then stays untouched and `report` says it was stopped), never calls the sink nor changes a
// count.
[[nodiscard]] std::unique_ptr<PendingRewrite> RewriteFile(const RunState& state, FileWork& work,
                                                          std::string_view directory,
                                                          std::string_view name,
                                                          FileReport& report);

// Whether the file at `path` (`st` its status) has hard links other than its own NAME.bak (which
// a backup of ours made); a NAME.bak.lyrtmp a killed run left is removed first (not in a
// preview), and `st` is then read again.
bool HasOtherLinks(const ReplaceRequest& request, const std::string& path, struct stat& st);

// Locks the open file `fd` (read from `path`, `st` its status) against other rewrites of ours,
// waiting while one holds it (advisory lock) unless the run is asked to stop. When that rewrite
// replaced the file meanwhile, the new file is opened instead (`fd` and `st` change). Empty once
// locked (or on a file system without locks), else why not; `fd` is then still the caller's to
// close (or -1).
[[nodiscard]] std::error_code LockForRewrite(const RunState& state, const char* path, int& fd,
                                             struct stat& st);

}  // namespace lyr::replace
