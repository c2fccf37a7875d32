// Writing a file whole or not at all: the new content goes to a temporary file beside the target
// and replaces the target only on commit(); otherwise the temporary is removed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lyr::platform {

class FileOutput {
 public:
  // Creates the temporary file beside `target` (same directory, so the move is a rename).
  explicit FileOutput(std::string target);
  ~FileOutput();  // removes the temporary unless committed
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // False when the temporary file could not be created.
  bool ok() const { return file_ != nullptr; }
  // The stream to write to (null when !ok()).
  std::FILE* stream() { return file_; }
  bool write(std::string_view bytes);
  // Flushes, syncs and moves the temporary over the target. The new file has the target's
  // permission bits when it existed, else those of any new file, unless the caller changed them on
  // stream(). False (and the target untouched) when any write or the move failed.
  bool commit();
  // Removes the temporary now; the target is untouched.
  void discard();
  const std::string& target() const { return target_; }

 private:
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool done_ = false;
};

// Renames `from` to `to`, replacing `to`; false on failure.
bool RenameFile(const std::string& from, const std::string& to);
// Removes a file; false when it could not be removed (a missing file counts as removed).
bool RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace lyr::platform
