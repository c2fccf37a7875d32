// Helpers of the replace tests: a temporary directory, whole files, a recording sink, requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "replace/replace_request.h"
#include "replace/replace_sink.h"

namespace lyr::replace::testing {

// A fresh directory under the system's temporary directory, removed with all it holds.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory's path, ending with '/'.
  const std::string& path() const { return path_; }
  // path() + relative.
  std::string operator/(const std::string& relative) const { return path_ + relative; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it can't be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDir(const std::string& path);
// Names of a directory's entries, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

// Turns every event into one line: "title: T", "status: S", "log: L", "box: CAPTION: TEXT".
class RecordingSink : public ReplaceSink {
 public:
  bool logLine(std::string_view line) override;
  bool setTitle(std::string_view text) override;
  bool setStatusText(std::string_view text) override;
  int messageBox(std::string_view text, std::string_view caption, uint32_t style) override;

  // Every event, one per line, each followed by '\n'.
  std::string all() const;
  // Only the "log: " events.
  std::string logs() const;
  std::vector<std::string> events;
};

// A request for `mode` and `options` whose rules are parsed from `lines` with `separator`; the
// test fails (and the result is null) when the check refuses the script.
std::unique_ptr<ReplaceRequest> MakeRequest(uint32_t mode, uint32_t options,
                                            const std::vector<std::string>& lines,
                                            char separator = '>');

}  // namespace lyr::replace::testing
