// Helpers of the replace tests.
#include "replace/support/replace_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "replace/script.h"

namespace lyr::replace::testing {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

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

bool RecordingSink::fileFailed(std::string_view path, std::error_code reason) {
  events.push_back(Failure("file", path, reason));
  return true;
}
bool RecordingSink::directoryFailed(std::string_view directory, std::error_code reason) {
  events.push_back(Failure("directory", directory, reason));
  return true;
}

std::string RecordingSink::Failure(std::string_view what, std::string_view path, int error) {
  return std::string(what) + " failed: " + std::string(path) + ": " +
         std::generic_category().message(error);
}

std::string RecordingSink::Failure(std::string_view what, std::string_view path,
                                   std::error_code reason) {
  return std::string(what) + " failed: " + std::string(path) + ": " + reason.message();
}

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

std::unique_ptr<ReplaceRequest> MakeRequest(uint32_t mode, uint32_t options,
                                            const std::vector<std::string>& lines, char separator) {
  const Expected<uint32_t, ScriptError> checked = CheckReplaceScript(lines, mode, separator);
  if (!checked) {
    ADD_FAILURE() << "script refused: " << checked.error().text;
    return nullptr;
  }
  const uint32_t count = *checked;
  auto request = CreateReplaceRequest(options, count);
  request->mode = mode;
  ParseReplaceScript(lines, mode, separator, request->rules.get(), count);
  return request;
}

}  // namespace lyr::replace::testing
