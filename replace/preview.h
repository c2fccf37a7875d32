// Preview runs (the run's changes shown, nothing written) and the apply runs that follow them:
// the step that previews one file, and the record that tells an apply run what the preview saw.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "replace/file_work.h"
#include "replace/run_state.h"

namespace lyr::replace {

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

// What the preview step made of one file (PreviewFile), for the run to report.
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
// nor changes a count. Off: not handled (the file is rewritten as usual). Preview: reads the
// file whole, rewrites it in memory exactly as the run would, notes it in state.previewRecord
// (when there is one); nothing is written, not even the access time where the file is ours.
// Apply: not handled for a file the preview saw as it still is; any other file is rewritten in
// memory only and, when it would change, is left alone with ChangedSincePreview.
PreviewResult PreviewFile(const RunState& state, FileWork& work, const char* path, int fd,
                          const struct stat& st);

}  // namespace lyr::replace
