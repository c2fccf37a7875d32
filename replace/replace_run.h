// The replace run: the walk of a directory tree that rewrites every selected file, the events it
// reports, and ReplaceRun, the one run object of lyrreplace, the replace window, Apply after a
// preview and both undos.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "replace/replace_request.h"
#include "replace/replace_sink.h"
#include "replace/run_journal.h"
#include "replace/run_outcome.h"
#include "replace/run_state.h"

namespace lyr::platform {
struct CommitFault;
}

namespace lyr::replace {

// What a run asks of the program that starts it, besides the request.
struct RunSetup {
  // Where the run keeps its journal (DefaultJournalPlace); none: it keeps no journal (and an undo
  // finds no run).
  std::optional<JournalPlace> journal = std::nullopt;
  // Read when a changed file is about to be committed: true keeps its old content as NAME.bak
  // (RunState::keepBackup). Called on any thread of the run; empty: no copy is kept.
  std::function<bool()> keepBackup = {};
  // The fault every commit of the run meets (tests); null: none. Not owned.
  const platform::CommitFault* fault = nullptr;
};

// One run of a replace script (written, previewed, or applied after a preview) or one undo of a
// journaled run: its plan, its journal, the run itself and its outcome. The front ends supply the
// request (or the run to undo), the setup and a sink; everything else is done here.
class ReplaceRun {
 public:
  // A run of `request`; its previewMode says whether it writes (Off), previews (Preview) or
  // applies (Apply: see applyRun()). The base directory gets its final separator.
  ReplaceRun(ReplaceRequest request, RunSetup setup);
  // The undo of the run `id` of setup.journal (empty: the last one that changed files, or the run
  // that one undid when it is an undo cut short: see FindUndoTarget).
  static std::unique_ptr<ReplaceRun> Undo(std::string id, RunSetup setup);
  ~ReplaceRun();
  ReplaceRun(const ReplaceRun&) = delete;
  ReplaceRun& operator=(const ReplaceRun&) = delete;

  RunKind kind() const { return kind_; }
  const ReplaceRequest& request() const { return request_; }
  const RunSetup& setup() const { return setup_; }
  // The threads that rewrite files (ReplaceRequest::threads). Before run().
  void useThreads(int threads) { request_.threads = threads; }

  // Whether the files a replace run may change fit in the journals' space (the estimate of
  // EstimateRunBytes against the journal place's limit), so that it can be undone. Always true
  // for an undo and for a run without a journal. Before run().
  struct JournalPlan {
    bool fits = true;
    uint64_t limit = 0;  // the journals' space, in bytes
  };
  [[nodiscard]] JournalPlan planJournal() const;
  // The run keeps no journal and a NAME.bak copy of every file it changes instead (a run that
  // does not fit in the journals, when the user agrees). Before run().
  void keepBackupsInstead();

  // Runs on the caller's thread to its end, reporting to `sink` (which must outlive the call);
  // called once. A replace run (not a preview) begins its journal in setup.journal first: one
  // that can't be begun is told to the sink (journalFailed) and the run goes on without it. With
  // request.threads above 1 the files are rewritten by a ReplacePool, which reports exactly what
  // the run on its own thread would, in the same order; a stop then ends the run after the files
  // in flight. An undo first tidies the journals of killed runs, then finds the run (none:
  // NoSuchRun), begins a journal of its own (so that it can be undone in turn; the undo of a run
  // whose last undo was cut short goes on in that undo's journal, finishing it) and puts back
  // every file of the run that still holds what the run wrote (UndoRun). The journal is finished
  // before runEnded (as stopped when the run was).
  RunOutcome run(ReplaceSink& sink);
  // Asks the run to stop after the files it is processing; one asked before run() is kept (the
  // run then processes nothing). Safe from any thread and from a signal handler, at any time.
  void stop() noexcept { state_->stop(); }
  ReplaceStatus status() const { return state_->status.load(); }
  // The counts so far (any thread).
  const RunState& state() const { return *state_; }
  // What run() returned; a default outcome before.
  const RunOutcome& outcome() const { return outcome_; }

  // The run that applies a preview run once it has ended: the same request and setup (journal,
  // backups) in PreviewMode::Apply, rewriting only the files still as the preview read them.
  // Null for a run that is not a preview.
  [[nodiscard]] std::unique_ptr<ReplaceRun> applyRun() const;
  // The files a preview read, for its apply run; null for other runs.
  const std::shared_ptr<PreviewRecord>& previewRecord() const { return state_->previewRecord; }

 private:
  ReplaceRun(RunKind kind, ReplaceRequest request, RunSetup setup);
  void runReplace(ReplaceSink& sink);
  void runUndo(ReplaceSink& sink);

  RunKind kind_;
  ReplaceRequest request_;
  RunSetup setup_;
  std::string undone_;  // an undo: the run to undo
  std::unique_ptr<RunState> state_;
  RunOutcome outcome_;
};

// The body of a run's thread: `run` to its end, reporting to `sink` (ReplaceRun::run).
inline RunOutcome RunReplace(ReplaceRun& run, ReplaceSink& sink) { return run.run(sink); }
// Asks `run` to stop after the files it is processing (ReplaceRun::stop): the frame's Stop, a
// closed window, Ctrl+C. Safe from any thread and from a signal handler.
inline void StopReplace(ReplaceRun& run) noexcept { run.stop(); }

}  // namespace lyr::replace
