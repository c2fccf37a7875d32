// The replace run: the walk of a directory tree that rewrites every selected file.
#pragma once

#include <sys/stat.h>

#include <string_view>
#include <system_error>

#include "replace/replace_request.h"

namespace lyr::replace {

// The body of the run's thread: sets the title "replace in DIR MASK" and the status text
// "Replace in process", walks request.baseDir (with request.threads above 1 its files are
// rewritten by a ReplacePool, which reports exactly what the run on its own thread would, in the
// same order; a stop then ends the run after the files in flight), then puts the final message into
// lineBuffer and the status text. Returns the final status (Running for a run that went to its end,
// even when some files or directories could not be processed: failedFiles and failedDirectories
// count them, and the final message adds " N file(s) not processed." and " N directory(ies) not
// listed." when they are not 0).
ReplaceStatus RunReplace(ReplaceRequest& request);

// Walks `directory` (and, with kReplaceRecurse, its subdirectories whose names don't begin with
// ".", depth first, each listed whole before its files are processed), calling ReplaceInFile for
// every file that matches fileMask and not excludeMask (case ignored). Checks `status` before every
// entry. The walk stays inside the real path of `directory`: a link to a directory outside it is
// not followed, and a directory reached twice (through links) is walked once. Of the selected
// files: temporaries a killed run left behind are removed (never inputs); with backups on,
// "*.bak" files are listed as skipped ("PATH", "   skipped: a backup file"); a link to a file in
// the tree has the file it points to rewritten once (where the walk reaches that file itself, it
// is left to the walk); a link to a file outside is reported (LinkLeavesTree) unless
// request.followLinks; a file with other hard links than its own NAME.bak is reported
// (HardLinked). When `directory` itself can't be listed the walk ends with DirNotFound, NoMemory
// or DirError, stored in `status` unless a stop came first; a subdirectory that can't be listed
// is reported (ReportFailure) and the walk goes on. Returns the status it ended with.
ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory);

// Where a walk's decisions go, in walk order: the files to rewrite and what is reported without
// rewriting. Each file the masks select comes as exactly one rewrite() or failed() of its path.
class RunSteps {
 public:
  virtual ~RunSteps() = default;
  // A selected file to rewrite (ReplaceInFile's step); counts a file.
  virtual void rewrite(std::string_view directory, std::string_view name) = 0;
  // A backup file the run leaves alone (ReportSkippedBackup).
  virtual void skippedBackup(std::string_view path) = 0;
  // A selected file (counted) or a subdirectory (its path ends with the separator; not counted)
  // that the run could not process, and why (ReportFailure).
  virtual void failed(std::string_view path, std::error_code reason) = 0;
};

// The walk of ReplaceInDirectory with its steps going to `steps`; the base directory that can't
// be listed is told to the sink at once (nothing is rewritten then).
ReplaceStatus WalkForReplace(ReplaceRequest& request, std::string_view directory, RunSteps& steps);

// The log lines "PATH" and "   skipped: a backup file".
void ReportSkippedBackup(ReplaceRequest& request, std::string_view path);

// Asks the run to stop after the file it is processing. Safe from any thread, at any time.
void StopReplace(ReplaceRequest& request);

// A file (or a directory, its path ending with the separator) the run could not process: the
// sink hears it (fileFailed or directoryFailed), the log gets "   unable to process" and then
// "   PATH: REASON" (the reason's message), and failedFiles or failedDirectories grows by one.
void ReportFailure(ReplaceRequest& request, std::string_view path, std::error_code reason);

// Whether the file at `path` (`st` its status) has hard links other than its own NAME.bak (which
// a backup of ours made); a NAME.bak.lyrtmp a killed run left is removed first (not in a
// preview), and `st` is then read again.
bool HasOtherLinks(const ReplaceRequest& request, const std::string& path, struct stat& st);

// Locks the open file `fd` (read from `path`, `st` its status) against other rewrites of ours,
// waiting while one holds it (advisory lock). When that rewrite replaced the file meanwhile, the
// new file is opened instead (`fd` and `st` change). Empty once locked (or on a file system
// without locks), else why not; `fd` is then still the caller's to close (or -1). Called by
// RewriteFile.
std::error_code LockForRewrite(const ReplaceRequest& request, const char* path, int& fd,
                               struct stat& st);

}  // namespace lyr::replace
