// Script files ("lastrep.txt" and the files the user loads and saves) and the lines of a script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::replace {

// The script of the last run, in the current directory.
constexpr const char* kLastScriptFile = "lastrep.txt";

// The text a script box of `limit` bytes holds after loading the file: read in chunks of at most
// 255 bytes (a longer line gives several script lines), each chunk without its trailing bytes
// below 0x20 and followed by CR CR LF; reading stops once the text is longer than the limit less
// 259, so the text stays below the limit. Nothing (the box keeps its text) when the limit is 256
// or less or the file can't be opened. No message is shown.
std::optional<std::string> LoadScriptFile(const std::string& fileName, size_t limit);

// Writes the text of a script box of `limit` bytes unchanged (at most the limit less one byte, no
// line break added); the file is created or truncated. Returns false when it could not be
// written (no message).
bool SaveScriptFile(std::string_view text, size_t limit, const std::string& fileName);

// The lines of a script text as a script box gives them: the text split at LF, CR LF or CR CR LF,
// without them. An empty text is one empty line; a text that ends with a break ends with an empty
// line.
std::vector<std::string> ScriptLines(std::string_view text);

}  // namespace lyr::replace
