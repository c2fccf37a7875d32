// Script files ("lastrep.txt" and the files the user loads and saves) and the script box.
#pragma once

#include <string>

namespace lyr::ui {
class ScriptBox;
}  // namespace lyr::ui

namespace lyr::replace {

// The script of the last run, in the current directory.
constexpr const char* kLastScriptFile = "lastrep.txt";

// Replaces the box's text with the file's: read in chunks of at most 255 bytes (a longer line gives
// several script lines), each chunk without its trailing bytes below 0x20 and followed by CR CR LF;
// reading stops once the text is longer than the box's limit less 259. Nothing changes when the
// limit is 256 or less or the file can't be opened. No message is shown.
void LoadScriptFile(const std::string& fileName, ui::ScriptBox& box);

// Writes the box's whole text unchanged (at most its limit less one byte, no line break added);
// the file is created or truncated. Returns false when it could not be written (no message).
bool SaveScriptFile(const ui::ScriptBox& box, const std::string& fileName);

}  // namespace lyr::replace
