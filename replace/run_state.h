// RunState: what one run holds while it goes on, shared by its walk, its per-file steps and the
// workers of its pool.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>

#include "replace/file_work.h"
#include "replace/replace_request.h"
#include "replace/run_outcome.h"

namespace lyr::platform {
class CommitJournal;
struct CommitFault;
}  // namespace lyr::platform

namespace lyr::replace {

class PreviewRecord;
class ReplaceSink;

// The request (not owned; it outlives the state), where the run reports, what each file's
// rewrite needs of the run, the stop value and the counts. Made by ReplaceRun (replace_run.h) for
// each run, or by a test for the steps it calls itself. `status` and the counts may be read from
// any thread while the run goes on; `status` may be written from any thread (a stop) and from a
// signal handler. The other members are set before the run starts and not changed during it.
struct RunState {
  explicit RunState(const ReplaceRequest& request) : request(request), ready(work.reserve()) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  const ReplaceRequest& request;
  // Where the run's events go (called on the run's thread only); null: nowhere.
  ReplaceSink* sink = nullptr;
  // Read when a changed file is about to be committed: true keeps its old content as NAME.bak
  // (bit 0 of the general options, which may change during a run). Called on any thread of the
  // run; empty: no copy is kept. With backups on, NAME.bak files are not rewritten.
  std::function<bool()> keepBackup;
  // Hears every commit of the run before its move (see replace/run_journal.h); null: nobody.
  platform::CommitJournal* journal = nullptr;
  // The fault every commit of the run meets (tests); null: none.
  const platform::CommitFault* fault = nullptr;
  // A preview notes the files it read here; the apply run after it rewrites only those still as
  // noted. Null: none kept (an apply run then rewrites nothing).
  std::shared_ptr<PreviewRecord> previewRecord;

  std::atomic<ReplaceStatus> status{ReplaceStatus::NotStarted};
  std::atomic<uint32_t> fileCount{0};          // files selected by the masks so far
  std::atomic<uint32_t> wordCount{0};          // changes in all files so far
  std::atomic<uint32_t> failedFiles{0};        // selected files not processed, with a reason
  std::atomic<uint32_t> failedDirectories{0};  // subdirectories that could not be listed
  // Why the base directory could not be listed (set by the walk, on the run's thread).
  std::error_code listingFailure;

  // The working storage of the run's own thread (a pool's workers have their own); `ready` is
  // false when it could not be had (every file is then reported with ENOMEM).
  FileWork work;
  const bool ready;

  // Asks the run to stop after the files it is processing. Any thread; a signal handler too.
  void stop() { status.store(ReplaceStatus::UserStop); }
  bool stopped() const { return status.load() == ReplaceStatus::UserStop; }
  bool keepsBackups() const { return keepBackup && keepBackup(); }
};

}  // namespace lyr::replace
