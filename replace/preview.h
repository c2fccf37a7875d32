// Preview runs (the run's changes shown, nothing written) and the apply runs that follow them.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace lyr::replace {

struct FileWork;
struct ReplaceRequest;

// What a run does with the files it reaches (ReplaceRequest::previewMode).
enum class PreviewMode {
  Off,      // a normal run
  Preview,  // writes nothing: every file it would change goes to ReplaceSink::filePreview
  Apply,    // rewrites a file only while it is as the preview saw it (previewRecord)
};

// Why an apply run left a file alone.
enum class PreviewError {
  ChangedSincePreview = 1,  // "the file changed since the preview"
};
std::error_code MakeError(PreviewError error);

// The files a preview run read, each with what it was then (device, inode, size, modification
// and status change times), by the path the run gave it. Thread-safe.
class PreviewRecord {
 public:
  void note(const std::string& path, const struct stat& st);
  // Whether `path` was read by the preview and is still what it was then.
  bool unchanged(const std::string& path, const struct stat& st) const;
  size_t size() const;

 private:
  struct Stamp {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    bool operator==(const Stamp&) const;
  };
  static Stamp StampOf(const struct stat& st);
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Stamp> files_;  // guarded by mutex_
};

// The apply run of the preview run `preview`: the same rules, options, mode, masks, directory,
// backup and link choices, journal and body (what a window's worker runs: the journaled run),
// PreviewMode::Apply with the preview's record, no sink, not started.
// Null when memory for it can't be had.
std::unique_ptr<ReplaceRequest> MakeApplyRequest(const ReplaceRequest& preview);

// What the preview step made of one file (PreviewFile), for the run to report (ReportPreview).
struct PreviewResult {
  bool handled = false;              // the step is done with the file: it is not rewritten
  uint32_t changes = 0;              // Preview: the changes the run would make
  std::error_code failure;           // why the file could not be read, or (Apply) was left alone
  std::unique_ptr<char[]> oldBytes;  // Preview with changes: the file's content
  size_t oldSize = 0;
  std::string newText;  // Preview with changes: what the run would write
  std::string_view oldText() const { return {oldBytes.get(), oldSize}; }
};

// The per-file step of preview and apply runs (RewriteFile's, on any thread, with `work`), called
// once the regular file `path` is open as `fd` (status `st`) and locked; it never calls the sink
// nor changes a counter. Off: not handled (the file is rewritten as usual). Preview: reads the
// file whole, rewrites it in memory exactly as the run would, notes it in previewRecord (when
// there is one); nothing is written, not even the access time where the file is ours. Apply: not
// handled for a file the preview saw as it still is; any other file is rewritten in memory only
// and, when it would change, is left alone with ChangedSincePreview.
PreviewResult PreviewFile(const ReplaceRequest& request, FileWork& work, const char* path, int fd,
                          const struct stat& st);

// Reports what PreviewFile made of the file `path`, on the thread that owns the sink: a failure
// as the run reports one (ReportFailure); changes add to wordCount and go to the sink
// (filePreview, with the old and new content); a sink that declines stops the run.
void ReportPreview(ReplaceRequest& request, std::string_view path, const PreviewResult& result);

}  // namespace lyr::replace
