// ReplaceRequest: the whole state of one replace run, its option bits and its status codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "replace/file_work.h"
#include "replace/preview.h"
#include "replace/script.h"

namespace lyr::platform {
class CommitJournal;
struct CommitFault;
}

namespace lyr::replace {

class ReplaceSink;

// ReplaceOptions: the option bits of `ReplaceRequest::options`, stored as they are in the settings
// ("replace option"). Their own names: the search's SearchFlags use other bits (whole word is 0x0C
// there).
enum ReplaceOptions : uint32_t {
  kReplaceIgnoreCase = 0x1,
  kReplaceRecurse = 0x2,
  kReplaceWholeWord = 0x4,
};

// ReplaceStatus: the stop value and the result of a run. NotStarted is the value of a request
// whose run has not begun (a stop asked for before the start is kept).
enum class ReplaceStatus : int32_t {
  NotStarted = 0,
  Running = 1,
  DirNotFound = 2,  // a directory of the run does not exist
  NoMemory = 3,     // a directory can't be listed for lack of memory
  DirError = 4,     // a directory can't be listed for any other reason
  UserStop = 5,     // StopReplace was called (or the sink asked to stop)
};

constexpr size_t kBufferSize = 1024;  // lineBuffer, messageBuffer, baseDir
constexpr size_t kFileMaskSize =
    1024;  // at most 1023 characters (what the settings hold) and the NUL
constexpr size_t kMaxFileMask = kFileMaskSize - 1;
constexpr size_t kExcludeMaskSize = 1024;  // room for the whole exclusion mask of the settings
constexpr int kMaxThreads = 1024;          // the most worker threads a run uses

// Texts are NUL-terminated byte strings. The dialog (or the command line) fills the fields above
// `status`; the run owns the rest. The request is large (its working buffers live inside it, so
// that a run allocates nothing per line or per file; the areas that hold a line grow only when a
// line longer than any before it comes): make it with CreateReplaceRequest.
// `status`, `fileCount` and `wordCount` may be read from any thread while the run goes on.
struct ReplaceRequest {
  char lineBuffer[kBufferSize] = {};        // after the run: the final message
  char messageBuffer[kBufferSize] = {};     // texts for the status text and the log
  char fileMask[kFileMaskSize] = {};        // empty: every file
  char excludeMask[kExcludeMaskSize] = {};  // empty: every file is excluded
  char baseDir[kBufferSize] = {};           // ends with the separator '/' (the run adds it if not)
  uint32_t ruleCount = 0;
  std::unique_ptr<ReplaceRule[]> rules;  // null when its allocation failed
  uint32_t options = 0;                  // ReplaceOptions
  uint32_t mode = 0;                     // ReplaceMode

  // Where the run reports; null: nowhere. Not owned; must outlive the run.
  ReplaceSink* sink = nullptr;
  // Read at the end of each changed file: true keeps its ".bak" copy (bit 0 of the general
  // options). Called on the run's thread; empty: no copy is kept.
  std::function<bool()> keepBackup;
  // A selected file that is a link to a file outside the base directory: true rewrites the file
  // it points to (the link stays); false skips it with its reason.
  bool followLinks = false;
  // Preview: the run writes nothing and shows what it would change; Apply: the run that follows
  // a preview, rewriting only files still as previewRecord saw them (replace/preview.h).
  PreviewMode previewMode = PreviewMode::Off;
  std::shared_ptr<PreviewRecord> previewRecord;  // null: none kept (Apply then rewrites nothing)
  // The threads that rewrite files: 1 rewrites them one after the other on the run's own
  // thread, each made durable on its own; more rewrite them on a pool of that many workers
  // (replace_pool.h), made durable together. The log and the end are the same either way.
  int threads = 1;
  // Hears every commit of the run before its move (see replace/run_journal.h); null: nobody.
  // Not owned; must outlive the run.
  platform::CommitJournal* journal = nullptr;
  // The fault every commit of the run meets (tests); null: none. Not owned.
  const platform::CommitFault* fault = nullptr;
  // What a window's worker runs in place of RunReplace (an undo); empty: RunReplace.
  std::function<void(ReplaceRequest&)> body;

  std::atomic<ReplaceStatus> status{ReplaceStatus::NotStarted};
  std::atomic<uint32_t> fileCount{0};          // files selected by the masks so far
  std::atomic<uint32_t> wordCount{0};          // changes in all files so far
  std::atomic<uint32_t> failedFiles{0};        // selected files not processed, with a reason
  std::atomic<uint32_t> failedDirectories{0};  // directories that could not be listed

  // The working storage of the run's own thread (a pool's workers have their own).
  FileWork work;
};

// StopReplace may be called from a signal handler: the stop value is a lock-free atomic.
static_assert(std::atomic<ReplaceStatus>::is_always_lock_free);

// Makes a request for `ruleCount` rules with `options`: empty masks and texts, no sink, status
// NotStarted. Null when the request itself (its working areas included) can't be had; `rules` is
// null when only the rule array can't be had.
std::unique_ptr<ReplaceRequest> CreateReplaceRequest(uint32_t options, uint32_t ruleCount);

}  // namespace lyr::replace
