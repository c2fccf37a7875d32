// Script files: loading in chunks, saving a text unchanged, splitting a text into lines.
#include "replace/script_file.h"

#include <cstdio>
#include <string>

#include "platform/file_output.h"
#include "platform/text_lines.h"

namespace lyr::replace {

namespace {

constexpr size_t kChunk = 255;     // the most bytes one read of a script file returns
constexpr size_t kMinLimit = 256;  // a box that holds no more than this gets nothing
constexpr size_t kRoom = 259;      // room kept for one more chunk and its line break

// Reads up to kChunk bytes, stopping after a line feed; returns how many were read.
size_t ReadChunk(std::FILE* file, char* chunk) {
  size_t n = 0;
  while (n < kChunk) {
    const int c = std::getc(file);
    if (c == EOF) break;
    chunk[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return n;
}

}  // namespace

std::optional<std::string> LoadScriptFile(const std::string& fileName, size_t limit) {
  if (limit <= kMinLimit) return std::nullopt;
  std::FILE* file = std::fopen(fileName.c_str(), "r");
  if (!file) return std::nullopt;
  std::string gathered;
  char chunk[kChunk];
  const long long room = static_cast<long long>(limit) - static_cast<long long>(kRoom);
  while (static_cast<long long>(gathered.size()) <= room) {
    size_t n = ReadChunk(file, chunk);
    if (n == 0) break;
    while (n > 0 && static_cast<unsigned char>(chunk[n - 1]) < 0x20) --n;
    gathered.append(chunk, n);
    gathered.append("\r\r\n");
  }
  std::fclose(file);
  return gathered;
}

bool SaveScriptFile(std::string_view text, size_t limit, const std::string& fileName) {
  if (limit == 0) return false;
  if (text.size() > limit - 1) text = text.substr(0, limit - 1);
  platform::FileOutput out(fileName);
  return out.ok() && out.write(text) && out.commit();
}

std::vector<std::string> ScriptLines(std::string_view text) {
  return platform::SplitEditLines(text);
}

}  // namespace lyr::replace
