// The walk of a replace run: which directories are entered and which files are taken, handed to
// the run's steps in walk order; and the steps on the run's own thread.
#pragma once

#include <string_view>
#include <system_error>

#include "replace/replace_request.h"
#include "replace/run_outcome.h"
#include "replace/run_state.h"
#include "select/selection.h"

namespace lyr::replace {

// Where a walk's decisions go, in walk order: the files to rewrite and what is reported without
// rewriting. Each file the masks select comes as exactly one rewrite() or failed() of its path.
class RunSteps {
 public:
  virtual ~RunSteps() = default;
  // A selected file to rewrite (ReplaceInFile's step); counts a file (unless the stop cut it
  // short).
  virtual void rewrite(std::string_view directory, std::string_view name) = 0;
  // A backup file the run leaves alone (ReportSkippedBackup).
  virtual void skippedBackup(std::string_view path) = 0;
  // A selected file (counted) or a subdirectory (its path ends with the separator; not counted)
  // that the run could not process, and why (ReportFailure).
  virtual void failed(std::string_view path, std::error_code reason) = 0;
};

// The selection of a run of `request` (select/selection.h), shared by its walk and the estimate
// of its files: its masks and recursion, NAME.bak files as backups when `backups`, links to files
// outside taken when request.followLinks; links to directories outside are never entered, a link
// to a directory the walk also enters where it lies is entered where the walk comes first, and a
// file is taken once, under the first path that comes to it.
select::SelectionRules RunSelection(const ReplaceRequest& request, bool backups);

// Walks `directory` (and, with kReplaceRecurse, its subdirectories whose names don't begin with
// ".", depth first, each listed whole before its files are processed), handing `steps` every
// file that matches fileMask and not excludeMask (case ignored). Checks the stop value before
// every entry. The walk stays inside the real path of `directory`: a link to a directory outside
// it is not followed, and a directory reached twice (through links) is walked once, under the
// path that came first. Of the selected files: temporaries a killed run left behind are removed
// (never inputs; not in a preview); with backups on (state.keepsBackups(), read at each file),
// "*.bak" files are skipped (skippedBackup); a link to a file in the tree has the file it points
// to rewritten (where the walk reaches that file itself, it is left to the walk); a link to a
// file outside is reported (LinkLeavesTree) unless request.followLinks; each file is rewritten
// (or reported) once, whatever links lead to it; a file with other hard links than its own
// NAME.bak is reported (HardLinked). When `directory` itself can't be listed the walk ends with
// DirNotFound, NoMemory or DirError, stored in `status` (unless a stop came first) with the
// reason in state.listingFailure; a subdirectory that can't be listed is handed to steps.failed
// and the walk goes on. Returns the status it ended with (Running when it went to its end).
ReplaceStatus WalkForReplace(RunState& state, std::string_view directory, RunSteps& steps);
// The walk of `directory` with each file processed at once on this thread (ReplaceInFile).
ReplaceStatus ReplaceInDirectory(RunState& state, std::string_view directory);

// Processes the file `name` of `directory` (which ends with the separator) on the thread that
// owns the sink: the sink hears fileStarted; the file is locked against other rewrites of ours
// while it is processed (one that holds it is waited for, and a file it replaced meanwhile is
// read anew); when something changed the file is rewritten whole (through a temporary file beside
// it, moved into place only once complete and only while the file is still the one that was read,
// with the old file's owner, permission bits and extended attributes), the sink hears
// fileChanged with the N changes, `wordCount` grows by N, and its old content stays in NAME.bak
// when state.keepsBackups() says so; NAME is never absent meanwhile. When nothing changed the file
// is not touched at all: content, dates and any older NAME.bak stay. A file that can't be read or
// rewritten is reported through ReportFailure (with its reason) and keeps its name and content
// (ENOMEM when memory for one of its lines can't be had); an older NAME.bak stays then too. Lines
// are those of ReplaceInText: zero bytes and line ends (LF, CR LF, CR) are carried through
// unchanged. Memory grows with the file's longest line, never with the file. (RewriteFile with
// the state's own work, its commit synced on its own, then ReportFile.) Counts no file: the walk's
// steps do, unless it returns false: the run's stop cut the file short, and it stays untouched
// and unreported.
bool ReplaceInFile(RunState& state, std::string_view directory, std::string_view name);

}  // namespace lyr::replace
