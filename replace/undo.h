// Undo of a run: the old content of every file the run replaced goes back, through a journaled
// rewrite of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "replace/replace_request.h"
#include "replace/run_journal.h"

namespace lyr::replace {

// What an undo did with the files of the run.
struct UndoOutcome {
  std::vector<std::string> putBack;    // their old content is back
  std::vector<std::string> leftAlone;  // changed after the run: left as they are
  uint32_t alreadyOld = 0;             // held their old content already (a run killed before)
  uint32_t failed = 0;                 // could not be put back (reported with their reason)
};

// Puts back the old content of every file of `run` whose present content is still what the run
// wrote (same size and hash), with the old permission bits, owner (where allowed) and extended
// attributes, through platform::FileOutput (the file is never absent nor half-written; its
// commit goes into `journal` when not null, so the undo can be undone in turn). A file whose
// content changed after the run (or that was removed) is left alone and named in the log
// ("PATH", "   left alone: it changed after the run"); a file put back is logged as
// ("PATH", "   put back"); one that can't be read or rewritten is reported by ReportFailure.
// Reports through request.sink (title "undo of the run in DIR", status text "Undo in process"),
// stops between files on StopReplace, and ends with the final message in request.lineBuffer
// ("End of undo. N file(s) put back, M file(s) left alone." and " K file(s) not processed.").
UndoOutcome UndoRun(ReplaceRequest& request, const RunRecord& run, RunJournal* journal);

// The body of a window's run (ReplaceRequest::body): RunReplace with its journal begun in
// `place` (a run that can't have one goes on without it, and its log says so first).
std::function<void(ReplaceRequest&)> JournaledReplace(JournalPlace place);
// The body of a window's undo of the run `id` of `place`: its own journal begun (which tidies
// killed runs), the run read, then UndoRun.
std::function<void(ReplaceRequest&)> JournaledUndo(JournalPlace place, std::string id);

// What a journal says made the change of a replace run: its mode and rules, each as its script
// line ("replace: foo>bar; x>y"; the separator shown as '>').
std::string DescribeReplaceScript(const ReplaceRequest& request);
// One line of the list of runs: "ID  YYYY-MM-DD HH:MM:SS  N file(s)  DIR  SCRIPT" (local time;
// a script longer than 60 bytes is cut and ends with "...").
std::string DescribeRun(const RunRecord& run);
// The bytes of the files the run of `request` may change: every selected file of its tree (its
// masks, recursion and the walk's rules of entering directories), counted until `stopAt` is
// passed. For the journal limit, before a run starts.
uint64_t EstimateRunBytes(const ReplaceRequest& request, uint64_t stopAt);

}  // namespace lyr::replace
