// A temporary directory for one test, removed with everything in it at the end; and whole-file
// reads and writes for the tests that use it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::testing {

// A fresh directory under the system's temporary directory (its real path, no links in it).
// On destruction every directory below it is opened to its owner again, so that a test that
// made one unreadable or read-only still leaves nothing behind, and the whole tree is removed.
class TempDir {
 public:
  TempDir();
  // A fresh directory under `parent` in place of the system's temporary directory.
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, ending with '/'.
  const std::string& path() const { return path_; }
  // The path of `name` (a relative path) inside the directory.
  std::string path(std::string_view name) const { return path_ + std::string(name); }
  std::string operator/(std::string_view name) const { return path(name); }

  // Writes `bytes` to `name`, making the directories on the way, and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;
  // The names of the directory's entries, sorted, one per line.
  std::string listing() const;

 private:
  std::string path_;
};

// A TempDir that is the current directory while it lives; the previous one comes back after.
class CurrentTempDir : public TempDir {
 public:
  CurrentTempDir();
  ~CurrentTempDir();

 private:
  std::filesystem::path previous_;
};

// Writes `bytes` to `path` (binary, replacing what was there); the test fails when it can't.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of a regular file (binary); "<missing>" when there is none to read.
std::string ReadFile(const std::string& path);
// Names of a directory's entries, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

}  // namespace lyr::testing
