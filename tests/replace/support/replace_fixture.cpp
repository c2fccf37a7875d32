// Helpers of the replace tests.
#include "replace/support/replace_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "replace/replace_walk.h"
#include "replace/script.h"

namespace lyr::replace::testing {

// lstat looks at the link itself, where stat would follow it and fail on a dangling one. Any lstat
// failure, such as a parent directory that can't be searched, also gives false.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// mkdir makes no missing parents and fails on a directory that is already there. The assertion
// leaves only this function, so the calling test runs on after a failure.
void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

bool RecordingSink::logLine(std::string_view line) {
  events.push_back("log: " + std::string(line));
  return true;
}
bool RecordingSink::setTitle(std::string_view text) {
  events.push_back("title: " + std::string(text));
  return true;
}
bool RecordingSink::setStatusText(std::string_view text) {
  events.push_back("status: " + std::string(text));
  return true;
}

// The event goes in before the base call, because RunTexts reports through this same object and
// its texts land in `events` after it.
bool RecordingSink::fileFailed(std::string_view path, std::error_code reason) {
  events.push_back(Failure("file", path, reason));
  return RunTexts::fileFailed(path, reason);
}
bool RecordingSink::directoryFailed(std::string_view directory, std::error_code reason) {
  events.push_back(Failure("directory", directory, reason));
  return RunTexts::directoryFailed(directory, reason);
}
// An empty reason converts to false, so a run that could list its base directory adds no failure
// event here, only the texts of RunTexts.
void RecordingSink::runEnded(const RunOutcome& outcome) {
  if (outcome.reason) events.push_back(Failure("directory", outcome.directory, outcome.reason));
  RunTexts::runEnded(outcome);
}

std::string RecordingSink::Failure(std::string_view what, std::string_view path, int error) {
  return std::string(what) + " failed: " + std::string(path) + ": " +
         std::generic_category().message(error);
}

std::string RecordingSink::Failure(std::string_view what, std::string_view path,
                                   std::error_code reason) {
  return std::string(what) + " failed: " + std::string(path) + ": " + reason.message();
}

// Of the four spaces after "log:", one belongs to the event's prefix and three to the logged line
// itself.
std::string RecordingSink::Unable(std::string_view path, std::error_code reason) {
  return "log:    unable to process\nlog:    " + std::string(path) + ": " + reason.message() + "\n";
}

std::string RecordingSink::Unable(std::string_view path, int error) {
  return Unable(path, std::error_code(error, std::generic_category()));
}

std::string RecordingSink::all() const {
  std::string out;
  for (const auto& e : events) out += e + "\n";
  return out;
}

std::string RecordingSink::logs() const {
  std::string out;
  // rfind with position 0 tries only the start of the event, so a "log: " further inside a text
  // doesn't count.
  for (const auto& e : events)
    if (e.rfind("log: ", 0) == 0) out += e + "\n";
  return out;
}

std::string RecordingSink::failures() const {
  std::string out;
  for (const auto& e : events)
    if (e.rfind("file failed: ", 0) == 0 || e.rfind("directory failed: ", 0) == 0) out += e + "\n";
  return out;
}

// ADD_FAILURE doesn't leave the function, so a caller must check for null before using the
// request. Only options, mode and rules are set; the directory and masks keep their defaults.
std::unique_ptr<ReplaceRequest> MakeRequest(uint32_t mode, uint32_t options,
                                            const std::vector<std::string>& lines, char separator) {
  Expected<std::vector<ReplaceRule>, ScriptError> rules = ReadReplaceScript(lines, mode, separator);
  if (!rules) {
    ADD_FAILURE() << "script refused: " << rules.error().text;
    return nullptr;
  }
  auto request = std::make_unique<ReplaceRequest>();
  request->options = options;
  request->mode = mode;
  request->rules = std::move(*rules);
  return request;
}

RunOutcome RunToEnd(const ReplaceRequest& request, ReplaceSink& sink, RunSetup setup) {
  ReplaceRun run(request, std::move(setup));
  return run.run(sink);
}

// Each call has its own RunState, so the count returned covers this file alone.
uint32_t ProcessFile(const ReplaceRequest& request, std::string_view directory,
                     std::string_view name, ReplaceSink* sink, std::function<bool()> keepBackup) {
  RunState state(request);
  state.sink = sink;
  state.keepBackup = std::move(keepBackup);
  ReplaceInFile(state, directory, name);
  return state.wordCount.load();
}

}  // namespace lyr::replace::testing
