// Writing a file whole or not at all: the new content goes to a temporary file beside the target
// and replaces the target only on commit(); otherwise the temporary is removed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace lyr::platform {

// Allocates nothing unless a stream is asked for: a replace run makes one for every file.
class FileOutput {
 public:
  static constexpr std::size_t kMaxPath = 4096;  // the longest target, with its NUL

  FileOutput() = default;
  // Opens the temporary beside `target` at once (see open()).
  explicit FileOutput(std::string_view target);
  ~FileOutput();  // removes the temporary unless committed
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Creates the temporary file beside `target` (same directory, so the move is a rename), with
  // the target's permission bits when it exists, else those of any new file. False when it
  // could not be created, the target name is too long, or this output was opened before.
  bool open(std::string_view target);
  // Why this output failed: the reason of its first failure (the temporary could not be made, a
  // write, the flush, the sync, the close or the move failed), as an errno value of the generic
  // category; empty while nothing failed. Opening an output twice leaves it as it is.
  std::error_code error() const { return error_; }
  bool ok() const { return fd_ >= 0 && !done_; }
  // The temporary's descriptor, for its permissions and owner (-1 when !ok()).
  int descriptor() const { return ok() ? fd_ : -1; }
  // A stream on the temporary, made on the first call (null when !ok()). Once it exists,
  // write() goes through it too.
  std::FILE* stream();
  bool write(std::string_view bytes);
  // Flushes, syncs and moves the temporary over the target. The new file keeps the permission
  // bits it was given unless the caller changed them. False (and the target untouched) when
  // any write or the move failed, or the output was never opened; error() says why.
  bool commit();
  // Removes the temporary now; the target is untouched.
  void discard();
  const char* target() const { return target_; }

 private:
  void close();
  void fail(int error);  // records the first failure (`error` an errno value; 0: EIO)
  char target_[kMaxPath] = {};
  char temp_[kMaxPath + 16] = {};
  int fd_ = -1;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool done_ = false;
  std::error_code error_;
};

// Renames `from` to `to`, replacing `to`; empty on success, else the reason (an errno value).
std::error_code RenameFile(const std::string& from, const std::string& to);
// Removes a file; empty when it is gone (a missing file counts as removed), else the reason.
std::error_code RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace lyr::platform
