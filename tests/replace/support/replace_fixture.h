// Helpers of the replace tests: temporary directories and files, a recording sink, requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "replace/replace_request.h"
#include "replace/replace_run.h"
#include "replace/run_texts.h"
#include "support/temp_dir.h"

namespace lyr::replace::testing {

// The shared temporary directory and file helpers, under the names the replace tests use.
using lyr::testing::CurrentTempDir;
using lyr::testing::ListDir;
using lyr::testing::ReadFile;
using lyr::testing::TempDir;
using lyr::testing::WriteFile;

// Whether anything is at `path`, a dangling link too.
bool Exists(const std::string& path);
// Makes one directory (mode 0755); the test fails when it can't.
void MakeDir(const std::string& path);

// The texts of a run as its window shows them (RunTexts), each turned into one line: "title: T",
// "status: S", "log: L"; and before the texts of each failure, "file failed: PATH: REASON" or
// "directory failed: PATH: REASON" (REASON the reason's message; the base directory of a run
// that could not list it comes so too).
class RecordingSink : public RunTextTarget, public RunTexts {
 public:
  RecordingSink() : RunTexts(static_cast<RunTextTarget&>(*this)) {}

  bool logLine(std::string_view line) override;
  bool setTitle(std::string_view text) override;
  bool setStatusText(std::string_view text) override;
  bool fileFailed(std::string_view path, std::error_code reason) override;
  bool directoryFailed(std::string_view directory, std::error_code reason) override;
  void runEnded(const RunOutcome& outcome) override;

  // Every event, one per line, each followed by '\n'.
  std::string all() const;
  // Only the "log: " events.
  std::string logs() const;
  // Only the "file failed: " and "directory failed: " events.
  std::string failures() const;
  // The line a failure event is recorded as.
  static std::string Failure(std::string_view what, std::string_view path, int error);
  static std::string Failure(std::string_view what, std::string_view path, std::error_code reason);
  // The two log events of a file or directory that could not be processed, each with its '\n'.
  static std::string Unable(std::string_view path, std::error_code reason);
  static std::string Unable(std::string_view path, int error);
  std::vector<std::string> events;
};

// Blocks the run's thread in its first log line until the test's thread has asked the run to
// stop (set `stopped`); `reached` tells that it is there.
class StoppingSink : public RecordingSink {
 public:
  bool logLine(std::string_view line) override {
    if (!reached.exchange(true))
      while (!stopped.load()) std::this_thread::yield();
    return RecordingSink::logLine(line);
  }
  std::atomic<bool> reached{false};
  std::atomic<bool> stopped{false};
};

// A request for `mode` and `options` whose rules are parsed from `lines` with `separator`; the
// test fails (and the result is null) when the check refuses the script.
std::unique_ptr<ReplaceRequest> MakeRequest(uint32_t mode, uint32_t options,
                                            const std::vector<std::string>& lines,
                                            char separator = '>');

// A run of (a copy of) `request` to its end on this thread, reporting to `sink`.
RunOutcome RunToEnd(const ReplaceRequest& request, ReplaceSink& sink, RunSetup setup = {});

// One file processed as a run on this thread processes it (ReplaceInFile), reporting to `sink`
// (null: nowhere), with backups as `keepBackup` says; the changes it made.
uint32_t ProcessFile(const ReplaceRequest& request, std::string_view directory,
                     std::string_view name, ReplaceSink* sink = nullptr,
                     std::function<bool()> keepBackup = {});

}  // namespace lyr::replace::testing
