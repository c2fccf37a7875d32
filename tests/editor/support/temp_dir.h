// A temporary directory for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lyr::editor::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The path of `name` inside the directory.
  std::string path(std::string_view name) const;
  // Writes `bytes` to `name` (binary) and returns its path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path dir_;
};

// The whole content of a regular file (binary); empty for anything else.
std::string ReadFile(const std::string& path);

}  // namespace lyr::editor::testing
