// Undo of a run: the old content of every file the run replaced goes back, through a journaled
// rewrite of its own.
#pragma once

#include <cstdint>
#include <string>

#include "replace/replace_request.h"
#include "replace/run_journal.h"
#include "replace/run_outcome.h"
#include "replace/run_state.h"

namespace lyr::replace {

// Puts back the old content of every file of `run` (the last recorded first) whose present
// content is still what the run wrote (same size and hash), with the old permission bits, owner
// (where allowed) and extended attributes, through platform::FileOutput (the file is never absent
// nor half-written; its commit goes into state.journal when not null, so that the undo can be
// undone in turn, and meets state.fault). Per file the sink hears fileStarted, then filePutBack;
// or fileLeftAlone for a file whose content changed after the run (or that was removed);
// or fileFailed (ReportFailure) for one that can't be read or rewritten; a file that holds its
// old content already (a run killed before its move) is counted and not reported. Stops between
// files when asked. The outcome: kind Undo, status Finished or UserStop, the files put back and
// left alone, failedFiles. (ReplaceRun::Undo is the whole undo: journals, start and end.)
RunOutcome UndoRun(RunState& state, const RunRecord& run);

// What a journal says made the change of a replace run: its mode and rules, each as its script
// line ("replace: foo>bar; x>y"; the separator shown as '>').
std::string DescribeReplaceScript(const ReplaceRequest& request);
// One line of the list of runs: "ID  YYYY-MM-DD HH:MM:SS  N file(s)  DIR  SCRIPT" (local time;
// a script longer than 60 bytes is cut and ends with "...").
std::string DescribeRun(const RunRecord& run);
// The bytes of the files the run of `request` may change: every file its walk takes, on the run's
// selection (RunSelection, with backups on or off as `backups` says), counted until `stopAt` is
// passed. For the journal limit, before a run starts.
uint64_t EstimateRunBytes(const ReplaceRequest& request, bool backups, uint64_t stopAt);

}  // namespace lyr::replace
