// Undo of a run: the old content of every file the run replaced goes back, through a journaled
// rewrite of its own.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "replace/replace_request.h"
#include "replace/run_journal.h"
#include "replace/run_outcome.h"
#include "replace/run_state.h"

namespace lyr::replace {

// Why an undo left a file alone (std::error_code::message() gives the words the user reads).
enum class UndoError {
  ChangedAfterRun = 1,  // "left alone: it changed after the run"
  NowALink,             // "is now a symbolic link; left alone"
  OldContentChanged,    // "its old content in the journal is not the one the run kept; left alone"
  OldContentNotAFile,   // "its old content in the journal is not a regular file; left alone"
  OldContentMissing,    // "its old content is missing from the journal; left alone"
  LeavesDirectory,      // "its path in the journal leaves the run's directory; left alone"
};
std::error_code MakeError(UndoError error);

// Puts back the old content of every file of `run` (the last recorded first) whose present
// content is still what the run wrote (same size and hash), with the old permission bits, owner
// (where allowed) and extended attributes, through platform::FileOutput (the file is never absent
// nor half-written; its commit goes into state.journal when not null, so that the undo can be
// undone in turn, and meets state.fault).
//
// It puts back only what it can prove. Each file is reached from the run's directory (opened as
// the journal names it) one directory at a time without following a link (a file a run reached
// outside it through a link, which the journal names by its real path, from the root the same
// way), and is written through that directory's descriptor, so nothing outside is written: a
// link met on the way or in the file's place is left alone (NowALink, the link named once). Its
// old content is opened in the journal without following a link and only as a regular file (a
// FIFO or a device is refused at once), and its size and hash are checked against the journal's
// record before the file is replaced (a journal of an earlier version records neither: the
// content is then taken as it is); one that fails is left alone (OldContent...).
//
// Per file the sink hears fileStarted, then filePutBack; or fileLeftAlone with its reason; or
// fileFailed (ReportFailure) for one that can't be read or rewritten; a file that holds its old
// content already (a run killed before its move, or an undo finished) is counted and not
// reported. Before the files, every record of the journal that could not be read and a journal
// without its end come as journalFault. Stops between files, and between the blocks of a file
// (which then keeps its present content, unreported), when asked. The outcome: kind Undo, status
// Finished or UserStop, the files put back and left alone, failedFiles, journalFaults.
// (ReplaceRun::Undo is the whole undo: journals, start and end.)
RunOutcome UndoRun(RunState& state, const RunRecord& run);

// What a journal says made the change of a replace run: its mode and rules, each as its script
// line ("replace: foo>bar; x>y"; the separator shown as '>').
std::string DescribeReplaceScript(const ReplaceRequest& request);
// One line of the list of runs: "ID  YYYY-MM-DD HH:MM:SS  N file(s)  DIR  SCRIPT" (local time;
// a script longer than 60 bytes is cut and ends with "..."; an undo's script is "undo of ID"),
// followed by "  (cut short)" for a run that did not go to its end (killed or stopped) and
// "  (running)" for one that goes on, and "  (N fault(s) in its journal)".
std::string DescribeRun(const RunRecord& run);
// The bytes of the files the run of `request` may change: every file its walk takes, on the run's
// selection (RunSelection, with backups on or off as `backups` says), counted until `stopAt` is
// passed. For the journal limit, before a run starts.
uint64_t EstimateRunBytes(const ReplaceRequest& request, bool backups, uint64_t stopAt);

}  // namespace lyr::replace
