// The run object: plan, journal, the walk on one thread or a pool, the undo, the outcome.
#include "replace/replace_run.h"

#include <utility>

#include "platform/paths.h"
#include "replace/preview.h"
#include "replace/replace_pool.h"
#include "replace/replace_walk.h"
#include "replace/undo.h"

namespace lyr::replace {

namespace {

// An event the sink declines asks the run to stop.
void Tell(RunState& state, bool ok) {
  if (!ok) state.stop();
}

// Stores a run's end in `status` unless a stop (or another end) came first.
void StoreResult(RunState& state, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  state.status.compare_exchange_strong(expected, result);
}

// The walk of a replace run over its base directory, on one thread or on a pool; the status it
// ended with (Finished when it went to its end).
ReplaceStatus RunWalk(RunState& state) {
  ReplaceStatus before = state.status.load();
  while (before != ReplaceStatus::UserStop &&
         !state.status.compare_exchange_weak(before, ReplaceStatus::Running)) {
  }
  state.fileCount.store(0);
  state.wordCount.store(0);
  state.failedFiles.store(0);
  state.failedDirectories.store(0);
  if (!state.stopped()) {
    const std::string& base = state.request.baseDir;
    if (state.request.threads > 1) {
      ReplacePool pool(state, state.request.threads);
      WalkForReplace(state, base, pool);
      pool.finish();
    } else {
      ReplaceInDirectory(state, base);
    }
  }
  StoreResult(state, ReplaceStatus::Finished);  // unless it stopped or its directory failed
  return state.status.load();
}

// Begins the journal of a run that writes, in `place`; one that can't be begun is told to the
// sink, and the run goes on without it.
std::unique_ptr<RunJournal> BeginJournal(RunState& state, ReplaceSink& sink,
                                         const JournalPlace& place, std::string_view directory,
                                         std::string_view script) {
  std::error_code error;
  std::unique_ptr<RunJournal> journal = RunJournal::Begin(place, directory, script, error);
  if (!journal) Tell(state, sink.journalFailed(error));
  state.journal = journal.get();
  return journal;
}

// Finishes the run's journal (none: nothing), as stopped when the run did not go to its end; the
// outcome names it when it holds a file.
void FinishJournal(RunState& state, std::unique_ptr<RunJournal> journal, RunOutcome& outcome) {
  state.journal = nullptr;
  if (!journal) return;
  journal->finish(state.stopped());
  if (journal->fileCount() > 0) outcome.journal = journal->id();
}

// The outcome's counts and status from the state.
void TakeCounts(const RunState& state, RunOutcome& outcome) {
  outcome.status = state.status.load();
  outcome.files = state.fileCount.load();
  outcome.words = state.wordCount.load();
  outcome.failedFiles = state.failedFiles.load();
  outcome.failedDirectories = state.failedDirectories.load();
}

}  // namespace

// ---- The run object ----

ReplaceRun::ReplaceRun(ReplaceRequest request, RunSetup setup)
    : ReplaceRun(request.previewMode == PreviewMode::Preview ? RunKind::Preview
                 : request.previewMode == PreviewMode::Apply ? RunKind::Apply
                                                             : RunKind::Replace,
                 std::move(request), std::move(setup)) {}

ReplaceRun::ReplaceRun(RunKind kind, ReplaceRequest request, RunSetup setup)
    : kind_(kind), request_(std::move(request)), setup_(std::move(setup)) {
  if (kind_ != RunKind::Undo) request_.baseDir = platform::WithSeparator(request_.baseDir);
  state_ = std::make_unique<RunState>(request_);
  state_->keepBackup = setup_.keepBackup;
  state_->fault = setup_.fault;
  if (kind_ == RunKind::Preview) state_->previewRecord = std::make_shared<PreviewRecord>();
}

std::unique_ptr<ReplaceRun> ReplaceRun::Undo(std::string id, RunSetup setup) {
  std::unique_ptr<ReplaceRun> run(new ReplaceRun(RunKind::Undo, ReplaceRequest(), std::move(setup)));
  run->undone_ = std::move(id);
  return run;
}

ReplaceRun::~ReplaceRun() = default;

ReplaceRun::JournalPlan ReplaceRun::planJournal() const {
  if (kind_ == RunKind::Undo || !setup_.journal) return {};
  const uint64_t limit = setup_.journal->limit;
  const bool backups = setup_.keepBackup && setup_.keepBackup();
  return {EstimateRunBytes(request_, backups, limit) <= limit, limit};
}

void ReplaceRun::keepBackupsInstead() {
  setup_.journal.reset();
  setup_.keepBackup = [] { return true; };
  state_->keepBackup = setup_.keepBackup;
}

std::unique_ptr<ReplaceRun> ReplaceRun::applyRun() const {
  if (kind_ != RunKind::Preview) return nullptr;
  ReplaceRequest request = request_;
  request.previewMode = PreviewMode::Apply;
  auto apply = std::make_unique<ReplaceRun>(std::move(request), setup_);
  apply->state_->previewRecord = state_->previewRecord;
  return apply;
}

RunOutcome ReplaceRun::run(ReplaceSink& sink) {
  state_->sink = &sink;
  outcome_ = RunOutcome();
  outcome_.kind = kind_;
  if (kind_ == RunKind::Undo)
    runUndo(sink);
  else
    runReplace(sink);
  sink.runEnded(outcome_);
  return outcome_;
}

void ReplaceRun::runReplace(ReplaceSink& sink) {
  Tell(*state_, sink.runStarted({kind_, request_.baseDir, request_.fileMask}));
  // A preview writes nothing: it has no journal.
  std::unique_ptr<RunJournal> journal;
  if (kind_ != RunKind::Preview && setup_.journal)
    journal = BeginJournal(*state_, sink, *setup_.journal, request_.baseDir,
                           DescribeReplaceScript(request_));
  RunWalk(*state_);
  FinishJournal(*state_, std::move(journal), outcome_);
  TakeCounts(*state_, outcome_);
  if (state_->listingFailure) {
    outcome_.directory = request_.baseDir;
    outcome_.reason = state_->listingFailure;
  }
}

void ReplaceRun::runUndo(ReplaceSink& sink) {
  outcome_.undone = undone_;
  UndoTarget target;
  bool found = false;
  if (setup_.journal) {
    // A journal begun tidies the journals of killed runs before the run is read; it holds
    // nothing itself.
    std::error_code error;
    std::unique_ptr<RunJournal> tidying = RunJournal::Begin(*setup_.journal, {}, {}, error);
    std::string missing;
    found = FindUndoTarget(setup_.journal->runs, undone_, target, missing,
                           tidying ? tidying->id() : "");
    if (!found) outcome_.undone = missing;
  }
  if (!found) {
    outcome_.status = ReplaceStatus::NoSuchRun;
    return;
  }
  const RunRecord& undone = target.run;
  Tell(*state_, sink.runStarted({RunKind::Undo, undone.directory, {}}));
  // The undo's own journal, so that it can be undone in turn: the journal of the undo it
  // finishes goes on (where another run holds it, a new one is begun).
  std::unique_ptr<RunJournal> journal;
  if (target.finishing) {
    std::error_code error;
    journal = RunJournal::Resume(*setup_.journal, *target.finishing, error);
    state_->journal = journal.get();
  }
  if (!journal)
    journal =
        BeginJournal(*state_, sink, *setup_.journal, undone.directory, "undo of " + undone.id);
  outcome_ = UndoRun(*state_, undone);
  outcome_.undone = undone_;
  FinishJournal(*state_, std::move(journal), outcome_);
}

}  // namespace lyr::replace
