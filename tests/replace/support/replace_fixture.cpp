// Helpers of the replace tests.
#include "replace/support/replace_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "replace/memory_script_box.h"
#include "replace/script.h"

namespace lyr::replace::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lyrreplace-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // Directories a test made unreadable must be opened again before they can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void MakeDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
int RecordingSink::messageBox(std::string_view text, std::string_view caption, uint32_t) {
  events.push_back("box: " + std::string(caption) + ": " + std::string(text));
  return kIdOk;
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

std::unique_ptr<ReplaceRequest> MakeRequest(uint32_t mode, uint32_t options,
                                            const std::vector<std::string>& lines, char separator) {
  MemoryScriptBox box = MemoryScriptBox::FromLines(lines);
  RecordingSink sink;
  const uint32_t count = CheckReplaceScript(box, mode, separator, sink);
  if (count == 0) {
    ADD_FAILURE() << "script refused: " << sink.all();
    return nullptr;
  }
  auto request = CreateReplaceRequest(options, count);
  request->mode = mode;
  ParseReplaceScript(box, mode, separator, request->rules.get(), count);
  return request;
}

}  // namespace lyr::replace::testing
